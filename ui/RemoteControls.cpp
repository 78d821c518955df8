/*
 * Passes what the remote commands ask for on to the window's widgets, the comment table or the
 * serial port. It stores pointers and no texts, so a read gives what the window shows at that
 * moment, and the objects pointed to must outlive it.
 */
#include "ui/RemoteControls.h"

#include "monitor/MonitorCycle.h"
#include "remote/RemotePort.h"
#include "ui/TextControls.h"

#include <QComboBox>
#include <QLabel>

namespace orvanel {

QString RemoteControls::modelListText() const
{
    return controls_.modelList->currentText();
}

QString RemoteControls::headText() const
{
    return controls_.head->text();
}

void RemoteControls::setHeadText(const QString &text)
{
    setTextIfChanged(controls_.head, text);
}

QString RemoteControls::lastChangeText() const
{
    return controls_.lastRelay->text();
}

void RemoteControls::showCommandLine(const QString &text)
{
    controls_.commandLine->setText(text);
    // The label stands in no layout, so without this a longer text would be cut at the old width.
    controls_.commandLine->adjustSize();
}

QString RemoteControls::deviceComment(const QString &devStr) const
{
    return controls_.comments->commentOf(devStr);
}

void RemoteControls::sendReply(const QByteArray &bytes)
{
    controls_.port->putString(bytes);
}

} // namespace orvanel
