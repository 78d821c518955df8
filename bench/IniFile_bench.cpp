/*
 * Times reading and writing one key through IniFile, on a small settings file and on one of about
 * 50 MB. Each benchmark builds its bytes and hands them to readKey or writeKey, which store them
 * in a temporary folder and loop over a single IniFile. That setup stays outside the timed loop.
 */
#include "core/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A settings file as the program leaves it, with a Ports section.
QByteArray typicalFile()
{
    QByteArray bytes = "[Ports]\n";
    for (int port = 1; port <= 32; ++port)
        bytes += "COM" + QByteArray::number(port) + "=/dev/ttyUSB" + QByteArray::number(port) + "\n";
    return bytes
        + "[PLC]\nLink=simulator\n[COM]\nPortIndex=1\n[ORVANEL]\nPLCIndex=7\n"
          "[Comment]\nFileName=/home/user/comments.csv\n[Grid]\nTextScale=2\nWidthScale=1\n";
}

// 50 MB of other keys in the looked-up section: every lookup decodes each line of its
// whole lookup part, the worst case.
QByteArray hugeFile()
{
    const QByteArray line = QByteArray(60, 'x') + "=1\n";
    // A line is 63 bytes, so the integer division gives 832,203 lines, just under 50 MB;
    // WidthScale is not among them.
    return "[Grid]\n" + line.repeated(50 * 1024 * 1024 / line.size());
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Bytes may still be buffered here; the QFile destructor flushes and closes on return, before
    // the callers construct their IniFile.
    file.write(bytes);
}

void readKey(benchmark::State &state, const QByteArray &contents)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvanel.ini"));
    writeFile(path, contents);
    const orvanel::IniFile ini(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.readString(QStringLiteral("Grid"), QStringLiteral("WidthScale"), {}));
}

void writeKey(benchmark::State &state, const QByteArray &contents)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvanel.ini"));
    writeFile(path, contents);
    orvanel::IniFile ini(path);
    int value = 0;
    // The value runs 1 to 9, then 0, and round again, so no write repeats the value of the one
    // before it.
    for (auto _ : state)
        ini.writeInteger(QStringLiteral("Grid"), QStringLiteral("WidthScale"), ++value % 10);
}

void BM_ReadKeyTypicalFile(benchmark::State &state)
{
    readKey(state, typicalFile());
}
void BM_ReadKeyHugeFile(benchmark::State &state)
{
    readKey(state, hugeFile());
}
void BM_WriteKeyTypicalFile(benchmark::State &state)
{
    writeKey(state, typicalFile());
}
void BM_WriteKeyHugeFile(benchmark::State &state)
{
    writeKey(state, hugeFile());
}

} // namespace

BENCHMARK(BM_ReadKeyTypicalFile);
BENCHMARK(BM_ReadKeyHugeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteKeyTypicalFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteKeyHugeFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
