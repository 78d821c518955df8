/*
 * Gives the column texts of an entry, which the CSV lines and the table model both use, so that
 * file and screen agree.
 */
#include "history/HistoryEntry.h"

#include <QDateTime>

namespace orvanel {

QString changeText(Change change)
{
    switch (change) {
    case Change::StartOn:
        return QStringLiteral("初期ON");
    case Change::On:
        return QStringLiteral("ON");
    case Change::Off:
        return QStringLiteral("OFF");
    case Change::LinkLost:
        return QStringLiteral("通信断");
    // Leaves the switch for the return below it, so the function returns a text on every path
    // without a default label.
    case Change::LinkBack:
        break;
    }
    return QStringLiteral("復帰");
}

QString entryDeviceText(const HistoryEntry &entry)
{
    return isLinkNote(entry.change) ? QString() : relayText(entry.relay);
}

QString historyTimeText(qint64 time)
{
    return QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

} // namespace orvanel
