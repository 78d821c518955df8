#include "speech/SpeechStep.h"

#include "core/ShownText.h"
#include "speech/Voice.h"

namespace orvanel {

namespace {

LastChangeTexts withSpokenComment(LastChangeTexts change)
{
    change.comment = leadingCharacters(change.comment, kSpokenCommentCharacters).toString();
    return change;
}

} // namespace

void speakLastChange(bool changed, SpeechView &view, Voice *voice)
{
    if (!changed || !view.speechChecked() || !voice)
        return;
    view.repaintWindowAndGrid();
    view.processPendingEvents();
    voice->Speak(announcementText(withSpokenComment(view.lastChange()), view.commentChecked()));
}

} // namespace orvanel
