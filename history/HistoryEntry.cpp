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
        break;
    }
    return QStringLiteral("OFF");
}

QString historyTimeText(qint64 time)
{
    return QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

} // namespace orvanel
