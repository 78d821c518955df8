/*
 * Shows the program's messages, questions and file choices as Qt boxes, or leaves them unopened
 * once asking has been stopped. Messages pass through mayShowMessage, which logs them and decides
 * whether plainBox may build a box; answerOf then runs it and frees it. A notice is the exception:
 * it opens without waiting, and notice_ remembers it for closeNotice. Questions and choices test
 * asking_ themselves and give No, no value or an empty name when it is off.
 */
#include "ui/QtDialogs.h"

#include "core/Logging.h"
#include "core/ShownText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <cstdio>

namespace orvanel {

namespace {

// Texts break their lines with CR LF or a lone CR; a Qt label breaks only at LF.
QString displayText(const QString &text)
{
    // The pair goes first: replacing lone CRs before it would turn one CR LF into two line breaks.
    return shownText(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

// Texts come from outside (a phone's name, a file's, a PLC's reply): a box shows them as
// they are, never as markup that could hide the rest or name an image to load.
QMessageBox *plainBox(QMessageBox::Icon icon, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QWidget *window)
{
    // The box starts with no text, so that the text set below is read as plain from the beginning.
    auto *box = new QMessageBox(icon, title, QString(), buttons, window);
    box->setTextFormat(Qt::PlainText);
    box->setText(displayText(text));
    return box;
}

// The box goes once answered, unless the window it belongs to took it along.
int answerOf(QMessageBox *box)
{
    // exec runs an event loop in which the parent window may be destroyed, and the box with it.
    // The QPointer is null then, and deleting null does nothing.
    const QPointer<QMessageBox> open(box);
    const int answer = box->exec();
    delete open.data();
    return answer;
}

} // namespace

bool QtDialogs::mayShowMessage(const char *kind, const QString &text) const
{
    // Logged before asking_ is looked at, so the log has the message whether or not a box opens.
    qCInfo(lcDialogs).noquote() << kind << displayText(text);
    if (!asking_)
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(QCoreApplication::applicationName()),
            qUtf8Printable(displayText(text)));
    return asking_;
}

void QtDialogs::showInformation(const QString &text)
{
    if (mayShowMessage("information", text))
        answerOf(plainBox(QMessageBox::Information, QStringLiteral("情報"), text, QMessageBox::Ok, window_));
}

void QtDialogs::showError(const QString &message)
{
    if (mayShowMessage("error", message))
        answerOf(plainBox(
            QMessageBox::Critical, QCoreApplication::applicationName(), message, QMessageBox::Ok, window_));
}

void QtDialogs::showPlain(const QString &text)
{
    if (!mayShowMessage("message", text))
        return;
    answerOf(
        plainBox(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok, window_));
}

// Opened without a loop of its own, so that the window goes on and can close it.
void QtDialogs::showNotice(const QString &text)
{
    // Comes before the check, so an earlier notice goes even when the new one may not open, and
    // notice_ never has to follow two boxes.
    closeNotice();
    if (!mayShowMessage("notice", text))
        return;
    notice_ = plainBox(QMessageBox::Information, QStringLiteral("情報"), text, QMessageBox::Ok, window_);
    // No caller waits for this box, so it frees itself when closed; notice_ turns null with it,
    // and a later closeNotice does nothing.
    notice_->setAttribute(Qt::WA_DeleteOnClose);
    notice_->open();
}

void QtDialogs::closeNotice()
{
    if (notice_)
        notice_->close();
}

bool QtDialogs::askYesNo(const QString &text)
{
    qCInfo(lcDialogs).noquote() << "question" << displayText(text);
    // Stays false when asking has stopped, so the answer is then No without a box.
    bool yes = false;
    if (asking_) {
        QMessageBox *box = plainBox(QMessageBox::Information, QStringLiteral("情報"), text,
            QMessageBox::Yes | QMessageBox::No, window_);
        box->setDefaultButton(QMessageBox::Yes);
        yes = answerOf(box) == QMessageBox::Yes;
    }
    qCInfo(lcDialogs) << "answer" << (yes ? "yes" : "no");
    return yes;
}

std::optional<QString> QtDialogs::askText(const QString &prompt, const QString &initial)
{
    qCInfo(lcDialogs).noquote() << "text" << displayText(prompt);
    if (!asking_)
        return std::nullopt;
    QInputDialog dialog(window_);
    dialog.setWindowTitle(QStringLiteral("情報"));
    dialog.setLabelText(displayText(prompt));
    dialog.setTextValue(initial);
    // QInputDialog has no setting for its label's text format, so the label is reached as a child;
    // left alone, it could take a prompt for markup.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<int> QtDialogs::askChoice(const QString &prompt, const QStringList &choices)
{
    qCInfo(lcDialogs).noquote() << "choice" << displayText(prompt);
    if (!asking_ || choices.isEmpty())
        return std::nullopt;
    // One entry for each choice, in the same order, because the index returned below counts in the
    // caller's list. A choice "A", CR LF, "B" is shown on one line as "A B".
    QStringList shown;
    for (const QString &choice : choices)
        shown << displayText(choice).replace(u'\n', u' ');
    QInputDialog dialog(window_);
    dialog.setWindowTitle(QStringLiteral("情報"));
    dialog.setLabelText(displayText(prompt));
    dialog.setComboBoxItems(shown);
    dialog.setComboBoxEditable(false);
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // By place, not text: two choices may read alike.
    const auto *box = dialog.findChild<QComboBox *>();
    return box && box->currentIndex() >= 0 ? std::optional<int>(box->currentIndex()) : std::nullopt;
}

QString QtDialogs::chooseOpenFile(const QString &folder, const QString &filter)
{
    if (!asking_)
        return {};
    return QFileDialog::getOpenFileName(window_, QString(), folder, qtFileFilter(filter));
}

QString QtDialogs::chooseSaveFile(const QString &folder, const QString &filter)
{
    if (!asking_)
        return {};
    // The dialog does not ask about overwriting, since the name may still change:
    // TForm4::Button5Click asks once the extension is settled.
    return QFileDialog::getSaveFileName(
        window_, QString(), folder, qtFileFilter(filter), nullptr, QFileDialog::DontConfirmOverwrite);
}

QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Labels stand at the even places and their patterns after them; only the labels are kept, as
    // Qt reads the pattern from the brackets in them. A last label with no pattern after it is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i];
    return entries.join(QStringLiteral(";;"));
}

} // namespace orvanel
