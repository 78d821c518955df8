#include "speech/EspeakVoice.h"

#include "core/Logging.h"
#include "speech/EspeakEngine.h"
#include "speech/SoundCardOutput.h"

namespace orvanel {

namespace {

// Closes the output however speaking ends.
class OpenOutput {
public:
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
    const OpenOutput open(*output_, engine_.sampleRate());
    engine_.synthesize(
        text, [this](const std::int16_t *samples, std::size_t count) { output_->write(samples, count); });
    output_->finish();
}

std::unique_ptr<Voice> makeJapaneseVoice()
{
    return std::make_unique<EspeakVoice>(std::make_unique<SoundCardOutput>());
}

} // namespace orvanel
