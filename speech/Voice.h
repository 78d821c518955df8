#pragma once

#include <QString>

namespace orvanel {

// A speech voice. speak returns only once the whole text has been spoken; it throws
// SpeechError when the voice cannot speak it. The program speaks on a thread of its own
// (Announcer); silence may come from any other.
class Voice {
public:
    virtual ~Voice() = default;

    // The comment of an announcement written the way this voice reads it well; the relay
    // number and the ending are already written for every voice.
    virtual QString spokenComment(const QString &comment) const { return comment; }

    virtual void speak(const QString &text) = 0;

    // Cuts short what is being spoken, so that speak returns soon and without an error, and
    // speaks nothing more. For the end of the program: it never waits for an announcement.
    virtual void silence() noexcept = 0;
};

} // namespace orvanel
