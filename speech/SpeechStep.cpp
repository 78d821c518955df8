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
    const bool withComment = view.commentChecked();
    // Cut before the reading stage, so a huge comment never reaches it whole.
    LastChangeTexts lastChange = withSpokenComment(view.lastChange());
    if (withComment)
        lastChange.comment = voice->spokenComment(lastChange.comment);
    voice->speak(announcementText(lastChange, withComment));
}

} // namespace orvanel
