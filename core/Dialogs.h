#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orvanel {

// Everything the program asks of or tells the user through a modal box or dialog.
// The window uses the real boxes; tests put a recorder in their place.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // "情報" box with the information icon and an OK button.
    virtual void showInformation(const QString &text) = 0;
    // The general error report: error icon, the application's title as caption.
    virtual void showError(const QString &message) = 0;
    // A "情報" box that does not wait for its OK, about a state the program may end by
    // itself: it stays until the user closes it or closeNotice is called. One at a time: a
    // new one replaces the one open.
    virtual void showNotice(const QString &text) = 0;
    // Closes the notice, if one is still open.
    virtual void closeNotice() = 0;
    // A plain message dialog with an OK button ("ComPort Open Error").
    virtual void showPlain(const QString &text) = 0;
    // "情報" question with Yes (default) and No; anything but Yes is No.
    virtual bool askYesNo(const QString &text) = 0;
    // A line of text the user types, starting from the given one; nothing when cancelled.
    virtual std::optional<QString> askText(const QString &prompt, const QString &initial) = 0;
    // One of the choices, offered as written from the first; its index, nothing when cancelled.
    virtual std::optional<int> askChoice(const QString &prompt, const QStringList &choices) = 0;
    // File dialogs opened in the given folder with a filter of the form
    // "name (*.ext)|*.ext|..."; an empty result means the user cancelled. A save dialog
    // given a file's path opens in its folder and proposes its name.
    virtual QString chooseOpenFile(const QString &folder, const QString &filter) = 0;
    virtual QString chooseSaveFile(const QString &folder, const QString &filter) = 0;
};

} // namespace orvanel
