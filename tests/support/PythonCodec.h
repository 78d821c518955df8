#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace orvanel::test {

// The output of a Python script given the input on stdin and the arguments.
inline QByteArray runPython(const QString &script, const QByteArray &input, const QStringList &arguments = {})
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList { QStringLiteral("-c"), script } + arguments);
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        throw std::runtime_error("python3 failed: " + python.readAllStandardError().toStdString());
    return python.readAllStandardOutput();
}

// The text encoded by Python's codec of that name ("cp932", "utf-8", "utf-16-le" ...),
// characters the codec lacks replaced by "?": an encoder independent of ours.
inline QByteArray pythonEncode(const QString &text, const QString &codec)
{
    return runPython(
        QStringLiteral("import sys; sys.stdout.buffer.write("
                       "sys.stdin.buffer.read().decode('utf-8').encode(sys.argv[1], 'replace'))"),
        text.toUtf8(), { codec });
}

} // namespace orvanel::test
