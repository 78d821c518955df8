#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <stdexcept>

namespace orvanel::test {

// The text encoded by Python's codec of that name ("cp932", "utf-8-sig", "utf-16-le"
// ...), characters the codec lacks replaced by "?": an encoder independent of ours.
inline QByteArray pythonEncode(const QString &text, const QString &codec)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys; sys.stdout.buffer.write("
                                 "sys.stdin.buffer.read().decode('utf-8').encode(sys.argv[1], 'replace'))"),
                  codec});
    python.write(text.toUtf8());
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        throw std::runtime_error("python3 could not encode: " + python.readAllStandardError().toStdString());
    return python.readAllStandardOutput();
}

} // namespace orvanel::test
