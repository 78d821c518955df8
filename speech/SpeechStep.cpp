#include "speech/SpeechStep.h"

#include "speech/Voice.h"

namespace orvanel {

void speakLastChange(bool changed, SpeechView &view, Voice *voice)
{
    if (!changed || !view.speechChecked() || !voice)
        return;
    view.repaintWindowAndGrid();
    view.processPendingEvents();
    voice->Speak(announcementText(view.lastChange(), view.commentChecked()));
}

} // namespace orvanel
