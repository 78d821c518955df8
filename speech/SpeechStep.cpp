/*
 * Splits an announcement into two steps: a snapshot taken from the view, then the text built from
 * that copy without touching the view.
 */
#include "speech/SpeechStep.h"

#include "core/ShownText.h"
#include "speech/Voice.h"

namespace orvanel {

Announcement lastChangeAnnouncement(const SpeechView &view)
{
    LastChangeTexts change = view.lastChange();
    change.comment = leadingCharacters(change.comment, kSpokenCommentCharacters).toString();
    return { change, view.commentChecked() };
}

QString announcementFor(const Announcement &announcement, const Voice &voice)
{
    LastChangeTexts change = announcement.change;
    // An unspoken comment skips the reading, since announcementText leaves it out anyway.
    if (announcement.withComment)
        change.comment = voice.spokenComment(change.comment);
    return announcementText(change, announcement.withComment);
}

} // namespace orvanel
