#pragma once

#include <QString>

namespace orvanel {

// A speech voice. Speak returns only once the whole text has been spoken; it throws
// SpeechError when the voice cannot speak it.
class Voice {
public:
    virtual ~Voice() = default;
    virtual void Speak(const QString &text) = 0;
};

} // namespace orvanel
