/*
 * Answers questions and file dialogs from queues that the test fills beforehand. Each method
 * records what it was asked, then takes the front of its queue, so answers are used in the order
 * queued; an empty queue gives No or a cancel.
 */
#include "support/RecordingDialogs.h"

namespace orvanel::test {

bool RecordingDialogs::askYesNo(const QString &text)
{
    questions << text;
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> RecordingDialogs::askText(const QString &prompt, const QString &)
{
    textPrompts << prompt;
    if (texts.empty())
        return std::nullopt;
    QString text = texts.front();
    texts.pop_front();
    return text;
}

std::optional<int> RecordingDialogs::askChoice(const QString &prompt, const QStringList &offered)
{
    choicePrompts << prompt;
    offeredChoices << offered;
    if (choices.empty())
        return std::nullopt;
    const int choice = choices.front();
    choices.pop_front();
    return choice;
}

QString RecordingDialogs::chooseOpenFile(const QString &folder, const QString &)
{
    fileDialogFolders << folder;
    if (chosenFiles.empty())
        return {};
    QString file = chosenFiles.front();
    chosenFiles.pop_front();
    return file;
}

QString RecordingDialogs::chooseSaveFile(const QString &folder, const QString &filter)
{
    // Open and save dialogs share one queue and one list of folders, so a test queues files in the
    // order the dialogs come.
    return chooseOpenFile(folder, filter);
}

} // namespace orvanel::test
