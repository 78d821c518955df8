#pragma once

#include "speech/KanaReading.h"
#include "speech/PcmOutput.h"
#include "speech/Voice.h"

#include <memory>

namespace orvanel {

class EspeakEngine;

// The Japanese espeak-ng voice: a comment is read in kana (KanaReading); the text is
// synthesised and played on the output while it is made; speak returns when the output has
// played it all.
class EspeakVoice : public Voice {
public:
    // Throws SpeechError when the engine or its Japanese voice is missing, or when the
    // output cannot be opened: a machine without a sound card would otherwise fail only
    // at the first announcement.
    explicit EspeakVoice(std::unique_ptr<PcmOutput> output);

    QString spokenComment(const QString &comment) const override;
    void speak(const QString &text) override;

private:
    EspeakEngine &engine_;
    KanaReading reading_;
    std::unique_ptr<PcmOutput> output_;
};

// The voice of the program: EspeakVoice on the machine's sound output.
std::unique_ptr<Voice> makeJapaneseVoice();

} // namespace orvanel
