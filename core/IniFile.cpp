#include "core/IniFile.h"

#include "core/AnsiCodePage.h"
#include "core/Errors.h"
#include "core/IntegerParsing.h"
#include "core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <optional>

namespace orvanel {

namespace {

constexpr qint64 kCopyChunk = qint64 { 1024 } * 1024;
constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
bool isBlank(QChar c)
{
    return c.unicode() < 0x80 && isBlank(char(c.unicode()));
}

template <class View> View trimBlanks(View text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

QString decodeLine(QByteArrayView bytes)
{
    return bytes.isValidUtf8() ? QString::fromUtf8(bytes) : fromAnsi(bytes);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One line of the file as offsets: its content, then its line end (CR LF, LF or none).
struct Line {
    qsizetype begin;
    qsizetype contentEnd;
    qsizetype end;

    QByteArrayView content(QByteArrayView data) const { return data.sliced(begin, contentEnd - begin); }
    bool hasLineEnd() const { return end > contentEnd; }
};

Line lineAt(QByteArrayView data, qsizetype begin)
{
    const qsizetype newline = data.indexOf('\n', begin);
    if (newline < 0)
        return { begin, data.size(), data.size() };
    const bool crlf = newline > begin && data[newline - 1] == '\r';
    return { begin, crlf ? newline - 1 : newline, newline + 1 };
}

QString sectionName(QStringView header)
{
    const qsizetype close = header.indexOf(u']', 1);
    return trimBlanks(close < 0 ? header.sliced(1) : header.sliced(1, close - 1)).toString();
}

struct KeySearch {
    std::optional<Line> keyLine; // the first line of the key within a section of that name
    QString value;
    std::optional<Line> endOfSection; // header or last key line of the first section of that name
};

KeySearch findKey(QByteArrayView data, QStringView section, QStringView key)
{
    KeySearch search;
    bool inSection = false;
    bool inFirstSection = false;
    qsizetype begin = data.startsWith(kUtf8Mark) ? kUtf8Mark.size() : 0;
    while (begin < data.size()) {
        const Line line = lineAt(data, begin);
        begin = line.end;
        const QByteArrayView content = line.content(data);
        const QByteArrayView trimmed = trimBlanks(content);
        if (trimmed.startsWith('[')) {
            inSection = sameName(sectionName(decodeLine(trimmed)), section);
            inFirstSection = inSection && !search.endOfSection;
            if (inFirstSection)
                search.endOfSection = line;
            continue;
        }
        if (!inSection || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        const QString text = decodeLine(content);
        const qsizetype equals = text.indexOf(u'=');
        const QStringView name = equals < 0 ? QStringView() : trimBlanks(QStringView(text).first(equals));
        if (name.isEmpty())
            continue;
        if (inFirstSection)
            search.endOfSection = line;
        if (sameName(name, key)) {
            search.keyLine = line;
            search.value = trimBlanks(QStringView(text).sliced(equals + 1)).toString();
            return search;
        }
    }
    return search;
}

// The line end of new lines: that of the file's first line, LF for a file without one.
QByteArray lineEndOf(QByteArrayView data)
{
    const Line first = lineAt(data, 0);
    return first.hasLineEnd() ? data.sliced(first.contentEnd, first.end - first.contentEnd).toByteArray()
                              : QByteArray("\n");
}

// The value as one line of UTF-8, without leading blanks: lookups drop them, and the next
// write would take them for the blanks behind "=" and add its own, one more each time.
QByteArray valueBytes(const QString &value)
{
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    qsizetype first = 0;
    while (first < oneLine.size() && (oneLine[first] == u' ' || oneLine[first] == u'\t'))
        ++first;
    return QStringView(oneLine).sliced(first).toUtf8();
}

QByteArray withValue(QByteArrayView data, const QString &section, const QString &key, const QString &value)
{
    const KeySearch search = findKey(data, section, key);
    const QByteArray lineEnd = lineEndOf(data);
    QByteArray edited;
    if (search.keyLine) {
        const Line &line = *search.keyLine;
        qsizetype valueBegin = line.begin + line.content(data).indexOf('=') + 1;
        while (valueBegin < line.contentEnd && (data[valueBegin] == ' ' || data[valueBegin] == '\t'))
            ++valueBegin;
        edited.append(data.first(valueBegin)).append(valueBytes(value)).append(data.sliced(line.contentEnd));
        return edited;
    }
    const QByteArray keyLine = key.toUtf8() + '=' + valueBytes(value) + lineEnd;
    if (search.endOfSection) {
        const Line &last = *search.endOfSection;
        edited.append(data.first(last.end));
        if (!last.hasLineEnd())
            edited.append(lineEnd);
        edited.append(keyLine).append(data.sliced(last.end));
        return edited;
    }
    edited.append(data);
    if (!edited.isEmpty() && !edited.endsWith('\n'))
        edited.append(lineEnd);
    edited.append('[' + section.toUtf8() + ']' + lineEnd).append(keyLine);
    return edited;
}

// The part of the file that lookups see: all of it, or the complete lines within its
// first kLookupLimit bytes. Empty with an error when the file cannot be read.
QByteArray lookupPart(QFile &file)
{
    // Sized by the file: a buffer of the whole limit would cost 1 MiB for every lookup.
    QByteArray bytes = file.read(qMin(file.size(), IniFile::kLookupLimit) + 1);
    if (bytes.size() > IniFile::kLookupLimit) {
        bytes.truncate(IniFile::kLookupLimit);
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    }
    return bytes;
}

[[noreturn]] void cannotWrite(const QString &path, const QString &reason)
{
    throw SettingsWriteError(QStringLiteral("%1 に書き込めません: %2").arg(path, reason));
}

// The bytes written whole; the system's reason when not.
QString writeAll(QFile &file, QByteArrayView bytes)
{
    if (file.write(bytes.data(), bytes.size()) == bytes.size())
        return {};
    // A write cut short part-way (a full disk) leaves Qt without a reason; the system's
    // is that of the write that failed.
    return qt_error_string(errno);
}

// The rest of a file larger than the lookup part, copied as it is.
QString copyRest(QFile &old, qint64 from, QFile &file)
{
    if (!old.seek(from))
        return old.errorString();
    while (!old.atEnd()) {
        const QByteArray chunk = old.read(kCopyChunk);
        if (chunk.isEmpty())
            return old.errorString();
        if (QString reason = writeAll(file, chunk); !reason.isEmpty())
            return reason;
    }
    return {};
}

// Why the file in the settings' place cannot stand for them; empty when it can.
QString unusableReason(const QFileInfo &info)
{
    if (info.isDir())
        return qt_error_string(EISDIR);
    if (!info.isFile())
        return QStringLiteral("通常のファイルではありません");
    return {};
}

// Why the folder could not be made, given the errno of the attempt. A file in the way of
// the path is reported as "File exists"; "Not a directory" says better what is wrong.
QString folderReason(const QString &folder, int error)
{
    for (QFileInfo part(folder); !part.isRoot(); part = QFileInfo(part.absolutePath()))
        if (part.exists())
            return qt_error_string(part.isDir() ? error : ENOTDIR);
    return qt_error_string(error);
}

} // namespace

IniFile::IniFile(QString path)
    : path_(std::move(path))
{
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    // Only a regular file: a pipe or a device of that name could block or never end.
    QFile file(path_);
    if (!QFileInfo(path_).isFile() || !file.open(QIODevice::ReadOnly))
        return fallback;
    const KeySearch search = findKey(lookupPart(file), section, key);
    return search.keyLine ? search.value : fallback;
}

std::int32_t IniFile::readInteger(const QString &section, const QString &key, std::int32_t fallback) const
{
    const QString text = readString(section, key, QString());
    return text.isEmpty() ? fallback : integerOr(text, 0);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    write({ { section, key, value } });
}

void IniFile::write(const std::vector<Entry> &entries)
{
    const QFileInfo info(path_);
    QFile old(path_);
    QByteArray head;
    if (info.exists()) {
        // Never replace what could not be read whole.
        if (const QString reason = unusableReason(info); !reason.isEmpty())
            cannotWrite(path_, reason);
        if (!old.open(QIODevice::ReadOnly))
            cannotWrite(path_, old.errorString());
        head = lookupPart(old);
        if (old.error() != QFileDevice::NoError)
            cannotWrite(path_, old.errorString());
    } else if (!QDir().mkpath(info.absolutePath())) {
        const int error = errno;
        cannotWrite(path_, folderReason(info.absolutePath(), error));
    }

    QByteArray edited = head;
    for (const Entry &entry : entries)
        edited = withValue(edited, entry.section, entry.key, entry.value);
    const auto fill = [&](int fd, const QString &) {
        // Unbuffered, so that a full disk shows in the write itself.
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered))
            return file.errorString();
        if (QString reason = writeAll(file, edited); !reason.isEmpty())
            return reason;
        return old.isOpen() ? copyRest(old, head.size(), file) : QString();
    };
    if (const std::optional<QString> reason = replaceFile(path_, fill))
        cannotWrite(path_, *reason);
}

void IniFile::writeInteger(const QString &section, const QString &key, std::int32_t value)
{
    writeString(section, key, QString::number(value));
}

} // namespace orvanel
