#pragma once

#include "core/Dialogs.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;

namespace orvanel {

// The real boxes and dialogs, owned by the given window. Texts are shown cut to
// kShownCharacters, so that no text can make a box that holds the window.
class QtDialogs : public Dialogs {
public:
    void setWindow(QWidget *window) { window_ = window; }

    // From now on no box or dialog opens, so that nothing holds up the end of the run:
    // messages go to standard error, questions are answered No, file dialogs cancelled.
    void stopAsking() { asking_ = false; }

    void showInformation(const QString &text) override;
    void showError(const QString &message) override;
    void showPlain(const QString &text) override;
    void showNotice(const QString &text) override;
    void closeNotice() override;
    bool askYesNo(const QString &text) override;
    std::optional<QString> askText(const QString &prompt, const QString &initial) override;
    std::optional<int> askChoice(const QString &prompt, const QStringList &choices) override;
    QString chooseOpenFile(const QString &folder, const QString &filter) override;
    QString chooseSaveFile(const QString &folder, const QString &filter) override;

private:
    // Whether a message box may open; when not, the message goes to standard error.
    bool mayShowMessage(const char *kind, const QString &text) const;

    QPointer<QWidget> window_;
    QPointer<QMessageBox> notice_;
    bool asking_ = true;
};

// "CSVファイル (*.csv)|*.csv|..." as a Qt filter ("CSVファイル (*.csv);;...").
QString qtFileFilter(const QString &filter);

} // namespace orvanel
