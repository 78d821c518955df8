#pragma once

#include "speech/KanaReading.h"
#include "speech/PcmOutput.h"
#include "speech/Voice.h"

#include <atomic>
#include <memory>

namespace orvanel {

class EspeakEngine;

// The Japanese espeak-ng voice: a comment is read in kana (KanaReading); the text, with
// what the engine's rules say wrongly mended (espeakInput), is synthesised and played on
// the output while it is made; speak returns when the output has played it all. silence
// stops the synthesis and drops what waits in the output. The speech log has the phonemes
// said.
class EspeakVoice : public Voice {
public:
    // Throws SpeechError when the engine or its Japanese voice is missing, or when the
    // output cannot be opened: a machine without a sound card would otherwise fail only
    // at the first announcement.
    explicit EspeakVoice(std::unique_ptr<PcmOutput> output);

    QString spokenComment(const QString &comment) const override;
    void speak(const QString &text) override;
    void silence() noexcept override;

private:
    EspeakEngine &engine_;
    KanaReading reading_;
    std::unique_ptr<PcmOutput> output_;
    std::atomic<bool> silenced_ = false;
};

// The voice of the program: EspeakVoice on the machine's sound output.
std::unique_ptr<Voice> makeJapaneseVoice();

// The voice of a window's run: the Japanese voice, or none on a machine without the speech
// engine, its Japanese voice or a sound output, which simply runs without speech (logged,
// nothing shown).
std::unique_ptr<Voice> japaneseVoiceIfAny();

} // namespace orvanel
