#pragma once

#include "speech/SpokenText.h"

namespace orvanel {

class Voice;

// What the speech step reads from and does to the window.
class SpeechView {
public:
    virtual ~SpeechView() = default;
    virtual bool speechChecked() const = 0; // speechCheck "音声"
    virtual bool commentChecked() const = 0; // speakCommentCheck "コメント"
    virtual void repaintWindowAndGrid() = 0;
    virtual void processPendingEvents() = 0;
    virtual LastChangeTexts lastChange() const = 0; // lastRelayEdit, lastCommentEdit, lastEdgeEdit
};

// A comment is spoken up to its first this many characters: read out whole, a long one
// would hold the monitor cycle for minutes.
inline constexpr qsizetype kSpokenCommentCharacters = 100;

// The tail of a monitor cycle that found an edge, with speech switched on and a voice
// ready (null otherwise): shows the cycle's result on screen, lets waiting events run
// (a click or a remote command may change the displays here), then speaks the last
// change as the displays show it now, the comment as the voice reads it. Returns when the
// voice has spoken; a voice that fails throws SpeechError.
void speakLastChange(bool changed, SpeechView &view, Voice *voice);

} // namespace orvanel
