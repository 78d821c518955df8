#include "ui/QtDialogs.h"

#include "core/Logging.h"
#include "core/ShownText.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <cstdio>

namespace orvanel {

namespace {

// Texts break their lines with CR LF or a lone CR; a Qt label breaks only at LF.
QString displayText(const QString &text)
{
    return shownText(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

} // namespace

bool QtDialogs::mayShowMessage(const char *kind, const QString &text) const
{
    qCInfo(lcDialogs).noquote() << kind << displayText(text);
    if (!asking_)
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(QCoreApplication::applicationName()),
            qUtf8Printable(displayText(text)));
    return asking_;
}

void QtDialogs::showInformation(const QString &text)
{
    if (mayShowMessage("information", text))
        QMessageBox::information(window_, QStringLiteral("情報"), displayText(text));
}

void QtDialogs::showError(const QString &message)
{
    if (mayShowMessage("error", message))
        QMessageBox::critical(window_, QCoreApplication::applicationName(), displayText(message));
}

void QtDialogs::showPlain(const QString &text)
{
    if (!mayShowMessage("message", text))
        return;
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), displayText(text),
        QMessageBox::Ok, window_);
    box.exec();
}

// Opened without a loop of its own, so that the window goes on and can close it.
void QtDialogs::showNotice(const QString &text)
{
    closeNotice();
    if (!mayShowMessage("notice", text))
        return;
    notice_ = new QMessageBox(
        QMessageBox::Information, QStringLiteral("情報"), displayText(text), QMessageBox::Ok, window_);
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
    const bool yes = asking_
        && QMessageBox::information(window_, QStringLiteral("情報"), displayText(text),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes;
    qCInfo(lcDialogs) << "answer" << (yes ? "yes" : "no");
    return yes;
}

std::optional<QString> QtDialogs::askText(const QString &prompt, const QString &initial)
{
    qCInfo(lcDialogs).noquote() << "text" << displayText(prompt);
    if (!asking_)
        return std::nullopt;
    bool given = false;
    const QString text = QInputDialog::getText(
        window_, QStringLiteral("情報"), displayText(prompt), QLineEdit::Normal, initial, &given);
    if (!given)
        return std::nullopt;
    return text;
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
    return QFileDialog::getSaveFileName(
        window_, QString(), folder, qtFileFilter(filter), nullptr, QFileDialog::DontConfirmOverwrite);
}

QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i];
    return entries.join(QStringLiteral(";;"));
}

} // namespace orvanel
