#include "speech/SpeechStep.h"

#include "speech/Voice.h"

namespace orvanel {

void speakLastChange(bool changed, SpeechView &view, Voice *voice)
{
    if (!changed || !view.speechChecked() || !voice)
        return;
    view.repaintWindowAndGrid();
    view.processPendingEvents();
    const bool withComment = view.commentChecked();
    LastChangeTexts lastChange = view.lastChange();
    if (withComment)
        lastChange.comment = voice->spokenComment(lastChange.comment);
    voice->Speak(announcementText(lastChange, withComment));
}

} // namespace orvanel
