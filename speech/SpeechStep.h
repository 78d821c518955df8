#pragma once

#include "speech/SpokenText.h"

namespace orvanel {

class Voice;

// What the speech step reads of the run's state.
//
// Threads: the window's.
class SpeechView {
public:
    virtual ~SpeechView() = default;
    virtual bool speechChecked() const = 0; // speechCheck "音声"
    virtual bool commentChecked() const = 0; // speakCommentCheck "コメント"
    virtual LastChangeTexts lastChange() const = 0; // lastRelayEdit, lastCommentEdit, lastEdgeEdit
};

// A comment is spoken up to its first this many characters: read out whole, a long one
// would hold the monitor cycle for minutes.
inline constexpr qsizetype kSpokenCommentCharacters = 100;

// What the voice is to say for a cycle's last change.
struct Announcement {
    LastChangeTexts change;
    bool withComment = false;
};

// The last change as the displays show it now, its comment cut to
// kSpokenCommentCharacters (before the reading stage, so that a huge comment never
// reaches it whole) and spoken when the comment box is checked.
Announcement lastChangeAnnouncement(const SpeechView &view);

// The text the voice speaks for the announcement, the comment read the way the voice reads
// it; on the voice's thread, since the reading takes its time.
QString announcementFor(const Announcement &announcement, const Voice &voice);

} // namespace orvanel
