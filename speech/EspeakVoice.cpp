/*
 * Plays speech while it is still being synthesised: the engine's samples go through a callback
 * straight into an output opened for that one announcement. The atomic flag set by silence is
 * checked before opening, at each batch of samples and before finish. It is not reset, so a
 * silenced voice stays silent.
 */
#include "speech/EspeakVoice.h"

#include "core/Errors.h"
#include "core/Logging.h"
#include "speech/EspeakEngine.h"
#include "speech/EspeakInput.h"
#include "speech/SoundCardOutput.h"

namespace orvanel {

namespace {

// Closes the output however speaking ends.
class OpenOutput {
public:
    // If open throws, the destructor does not run, so close is not called.
    OpenOutput(PcmOutput &output, int sampleRate)
        : output_(output)
    {
        output_.open(sampleRate);
    }
    ~OpenOutput() { output_.close(); }
    OpenOutput(const OpenOutput &) = delete;
    OpenOutput &operator=(const OpenOutput &) = delete;

private:
    PcmOutput &output_;
};

} // namespace

EspeakVoice::EspeakVoice(std::unique_ptr<PcmOutput> output)
    : engine_(EspeakEngine::instance())
    , output_(std::move(output))
{
    const OpenOutput probe(*output_, engine_.sampleRate());
}

QString EspeakVoice::spokenComment(const QString &comment) const
{
    QString kana = reading_.toKana(comment);
    qCInfo(lcSpeech).noquote() << "comment" << comment << "read as" << kana;
    return kana;
}

void EspeakVoice::speak(const QString &text)
{
    if (silenced_)
        return;
    try {
        const OpenOutput open(*output_, engine_.sampleRate());
        const QString phonemes = engine_.synthesize(
            espeakInput(text, engine_), [this](const std::int16_t *samples, std::size_t count) {
                if (silenced_)
                    return false;
                // What write throws is kept by the engine and rethrown from synthesize, so it
                // reaches the catch below.
                output_->write(samples, count);
                return true;
            });
        if (!silenced_)
            output_->finish();
        qCInfo(lcSpeech).noquote() << "said" << phonemes;
    } catch (const SpeechError &) {
        // An output cut short may fail as it stops: silenced, that is no error.
        if (!silenced_)
            throw;
    }
}

void EspeakVoice::silence() noexcept
{
    // The flag is set before the cut, so that a SpeechError the cut causes in speak finds it set
    // and is swallowed.
    silenced_ = true;
    output_->cut();
}

std::unique_ptr<Voice> makeJapaneseVoice()
{
    return std::make_unique<EspeakVoice>(std::make_unique<SoundCardOutput>());
}

std::unique_ptr<Voice> japaneseVoiceIfAny()
{
    try {
        return makeJapaneseVoice();
    } catch (const std::exception &error) {
        qCInfo(lcSpeech) << "no voice for this run:" << error.what();
    }
    // Announcer takes a null voice: it starts no thread and drops announcements.
    return nullptr;
}

} // namespace orvanel
