#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace orvanel {

// The espeak-ng engine with its Japanese voice, synthesising to memory. The library
// keeps its state in the process and cannot be set up twice, so there is one engine
// for the whole run, set up on first use and never torn down.
class EspeakEngine {
public:
    // Takes the samples made so far; false stops the synthesis.
    using SampleSink = std::function<bool(const std::int16_t *samples, std::size_t count)>;

    // Throws SpeechError, now and on every later call, when the engine or its Japanese
    // voice is missing.
    static EspeakEngine &instance();

    int sampleRate() const { return sampleRate_; }

    // Hands the samples of the spoken text to the sink as they are made and returns, when
    // the text is done or the sink stopped it, the phonemes the voice said in IPA, its words and clauses
    // apart by blanks. Text in [[ ]] is taken as espeak-ng's phoneme names. An exception from the sink stops
    // the synthesis and is rethrown.
    QString synthesize(const QString &text, const SampleSink &sink);

    // The phonemes the voice says for the text, as synthesize returns them, without the
    // sound.
    QString spokenPhonemes(const QString &text);

    // The text's phonemes in espeak-ng's own names, as [[ ]] takes them back, its words
    // and clauses apart by blanks.
    QString phonemeNames(const QString &text);

private:
    EspeakEngine();

    QString failure_;
    int sampleRate_ = 0;
    std::FILE *discardedTrace_ = nullptr;
};

} // namespace orvanel
