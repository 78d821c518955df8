#pragma once

#include "core/Errors.h"
#include "speech/Voice.h"

#include <QStringList>
#include <functional>

namespace orvanel::test {

// Says nothing: keeps each text, runs a hook at the moment it would speak, and fails on
// request.
struct SpeechRecord {
    QStringList texts;
    std::function<void()> whileSpeaking;
    bool fail = false;
};

class RecordingVoice : public Voice {
public:
    explicit RecordingVoice(SpeechRecord &record)
        : record_(record)
    {
    }
    void speak(const QString &text) override
    {
        record_.texts << text;
        if (record_.whileSpeaking)
            record_.whileSpeaking();
        if (record_.fail)
            throw SpeechError(QStringLiteral("音声出力に書き込めません: Broken pipe"));
    }

private:
    SpeechRecord &record_;
};

} // namespace orvanel::test
