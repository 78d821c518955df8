/*
 * Shows messages, questions and file choosers as modal Qt boxes over one parent window and returns
 * the user's answer. A cancelled chooser gives an empty string.
 */
#include "app/QtDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace orvanel {

void QtDialogs::showInformation(const QString &text)
{
    QMessageBox::information(window_, QStringLiteral("情報"), text);
}

void QtDialogs::showError(const QString &message)
{
    QMessageBox::critical(window_, QCoreApplication::applicationName(), message);
}

void QtDialogs::showPlain(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok, window_);
    box.exec();
}

bool QtDialogs::askYesNo(const QString &text)
{
    return QMessageBox::information(window_, QStringLiteral("情報"), text,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

QString QtDialogs::chooseOpenFile(const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(window_, QString(), folder, qtFileFilter(filter));
}

QString QtDialogs::chooseSaveFile(const QString &folder, const QString &filter)
{
    // No overwrite question here: a caller may still change the name, as TForm4::Button5Click does
    // before it asks.
    return QFileDialog::getSaveFileName(window_, QString(), folder, qtFileFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // The filter holds label and pattern pairs, and Qt wants only the labels: "A (*.csv)|*.csv|B
    // (*.txt)|*.txt" becomes "A (*.csv);;B (*.txt)". A last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i];
    return entries.join(QStringLiteral(";;"));
}

} // namespace orvanel
