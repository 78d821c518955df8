#pragma once

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace orvanel::test {

// The most memory this process has held (its peak resident set, VmHWM), measured from
// the last reset() on.
class PeakMemory {
public:
    static void reset()
    {
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        if (clearRefs.open(QIODevice::WriteOnly))
            clearRefs.write("5");
    }

    static qint64 bytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        return 0;
    }
};

} // namespace orvanel::test
