#include "ui/QtDialogs.h"

#include "core/ShownText.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace orvanel {

namespace {

// Texts break their lines with CR LF or a lone CR; a Qt label breaks only at LF.
QString displayText(const QString &text)
{
    return shownText(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

} // namespace

void QtDialogs::showInformation(const QString &text)
{
    QMessageBox::information(window_, QStringLiteral("情報"), displayText(text));
}

void QtDialogs::showError(const QString &message)
{
    QMessageBox::critical(window_, QCoreApplication::applicationName(), displayText(message));
}

void QtDialogs::showPlain(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), displayText(text),
        QMessageBox::Ok, window_);
    box.exec();
}

bool QtDialogs::askYesNo(const QString &text)
{
    return QMessageBox::information(window_, QStringLiteral("情報"), displayText(text),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

QString QtDialogs::chooseOpenFile(const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(window_, QString(), folder, qtFileFilter(filter));
}

QString QtDialogs::chooseSaveFile(const QString &folder, const QString &filter)
{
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
