#pragma once

#include "core/Dialogs.h"

#include <QStringList>
#include <deque>

namespace orvanel::test {

// Records every box instead of showing it; questions and file dialogs take the answers
// queued beforehand (No and cancel when none is queued).
class RecordingDialogs : public Dialogs {
public:
    void showInformation(const QString &text) override { information << text; }
    void showError(const QString &message) override { errors << message; }
    void showPlain(const QString &text) override { plain << text; }
    void showNotice(const QString &text) override
    {
        notices << text;
        noticeOpen = true;
    }
    void closeNotice() override { noticeOpen = false; }
    bool askYesNo(const QString &text) override;
    // Answers with the next queued text; cancels when none is queued.
    std::optional<QString> askText(const QString &prompt, const QString &initial) override;
    // Answers with the next queued choice; cancels when none is queued.
    std::optional<int> askChoice(const QString &prompt, const QStringList &choices) override;
    QString chooseOpenFile(const QString &folder, const QString &filter) override;
    QString chooseSaveFile(const QString &folder, const QString &filter) override;

    bool nothingShown() const
    {
        return information.isEmpty() && errors.isEmpty() && plain.isEmpty() && notices.isEmpty();
    }

    QStringList information;
    QStringList errors;
    QStringList plain;
    // Every notice shown, and whether the last one is still open.
    QStringList notices;
    bool noticeOpen = false;
    QStringList questions;
    QStringList fileDialogFolders;
    std::deque<bool> answers;
    QStringList textPrompts;
    std::deque<QString> texts;
    std::deque<QString> chosenFiles;
    QStringList choicePrompts;
    QList<QStringList> offeredChoices;
    std::deque<int> choices;
};

} // namespace orvanel::test
