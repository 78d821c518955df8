// The settings file fed any bytes: read keys, write one, read back.
//
// The input's last bytes (taken off first) choose a section and a key (the program's own
// names or a plain name of letters and digits) and a value of any text; the rest is the
// file. Checked for every input:
// - the written key reads back as written (line breaks as blanks, blanks around trimmed);
// - every other key reads as before;
// - every other line of the file is kept byte for byte: the write changes the key's line
//   behind its "=", or adds its line (and its section's header), and may end a last line
//   that had no line end;
// - writing the same value again leaves the file as it is;
// - an integer written reads back as that integer.
#include "FuzzSupport.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <fuzzer/FuzzedDataProvider.h>
#include <utility>

using namespace orvanel;

namespace {

struct Name {
    QString section;
    QString key;
};

// The keys the program reads and writes.
const QList<Name> kProgramKeys = {
    { "COM", "PortIndex" },
    { "ORVANEL", "PLCIndex" },
    { "Comment", "FileName" },
    { "Grid", "TextScale" },
    { "Grid", "WidthScale" },
    { "Ports", "COM1" },
    { "PLC", "Link" },
    { "PLC", "Host" },
};

const QString kAbsent = QStringLiteral("(absent)");

// Section and key names are the program's constants: letters, digits and underscores.
QString plainName(const std::string &bytes)
{
    QString name;
    for (const char c : bytes)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            name += QLatin1Char(c);
    return name.isEmpty() ? QStringLiteral("Key") : name;
}

Name chosenName(FuzzedDataProvider &input)
{
    const auto pick = input.ConsumeIntegralInRange<qsizetype>(0, kProgramKeys.size());
    const std::string section = input.ConsumeRandomLengthString(12);
    const std::string key = input.ConsumeRandomLengthString(12);
    if (pick < kProgramKeys.size())
        return kProgramKeys[pick];
    return { plainName(section), plainName(key) };
}

bool sameKey(const Name &a, const Name &b)
{
    return a.section.compare(b.section, Qt::CaseInsensitive) == 0
        && a.key.compare(b.key, Qt::CaseInsensitive) == 0;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

// The value as a lookup gives it back.
QString readBack(QString value)
{
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    qsizetype first = 0;
    qsizetype last = value.size();
    while (first < last && isBlank(value[first]))
        ++first;
    while (last > first && isBlank(value[last - 1]))
        --last;
    return value.sliced(first, last - first);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

// Lines with their line ends.
QList<QByteArray> linesOf(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype begin = 0;
    while (begin < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', begin);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        lines << bytes.sliced(begin, end - begin);
        begin = end;
    }
    return lines;
}

// Apart from the key's own line, the new file is the old one with one or two lines added.
void checkOtherLinesKept(const QByteArray &before, const QByteArray &after)
{
    const QList<QByteArray> old = linesOf(before);
    const QList<QByteArray> now = linesOf(after);
    qsizetype head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head])
        ++head;
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < now.size() - head
        && old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const qsizetype changed = old.size() - head - tail;
    const qsizetype added = now.size() - head - tail - changed;
    FUZZ_CHECK(changed <= 1 && added >= 0 && added <= 2);
    if (changed == 0)
        return;
    const QByteArray &oldLine = old[head];
    const QByteArray &newLine = now[head];
    if (!oldLine.endsWith('\n') && newLine.startsWith(oldLine) && newLine.endsWith('\n')
        && newLine.size() - oldLine.size() <= 2)
        return; // the last line, ended before a line was added behind it
    const qsizetype equals = oldLine.indexOf('=');
    FUZZ_CHECK(equals >= 0 && added == 0);
    FUZZ_CHECK(newLine.startsWith(oldLine.first(equals + 1)));
    FUZZ_CHECK(oldLine.endsWith("\r\n") == newLine.endsWith("\r\n")
        && oldLine.endsWith('\n') == newLine.endsWith('\n'));
}

const QString &scratchFile()
{
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
            ? QStringLiteral("/dev/shm/ini_file_fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/ini_file_fuzz-XXXXXX"));
    FUZZ_CHECK(folder.isValid());
    static const QString path = folder.filePath(QStringLiteral("orvanel.ini"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const Name name = chosenName(input);
    const QString value = QString::fromStdString(input.ConsumeRandomLengthString(64));
    const auto integer = input.ConsumeIntegral<std::int32_t>();
    const QByteArray before = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    const QString &path = scratchFile();
    writeFile(path, before);
    IniFile ini(path);
    QList<std::pair<Name, QString>> others;
    for (const Name &other : kProgramKeys)
        if (!sameKey(other, name))
            others.append({ other, ini.readString(other.section, other.key, kAbsent) });

    ini.writeString(name.section, name.key, value);
    FUZZ_CHECK(ini.readString(name.section, name.key, kAbsent) == readBack(value));
    for (const auto &[other, was] : others)
        FUZZ_CHECK(ini.readString(other.section, other.key, kAbsent) == was);
    const QByteArray after = readFile(path);
    checkOtherLinesKept(before, after);

    ini.writeString(name.section, name.key, value);
    FUZZ_CHECK(readFile(path) == after);

    ini.writeInteger(name.section, name.key, integer);
    FUZZ_CHECK(ini.readInteger(name.section, name.key, ~integer) == integer);
    return 0;
}
