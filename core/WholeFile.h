#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>

namespace orvanel {

// Files are read and written whole, within one call. Only regular files (or links to
// them) are read or replaced: a named pipe, a device or a socket could hold the program
// or never end, and is refused with the reason "通常のファイルではありません".

// The file's bytes. Throws FileOpenError ("ファイル <name> は開けません。 <reason> ")
// when it cannot be opened or read (a folder or anything else that is not a regular file
// in its place included), and LimitError when it holds more than maxBytes.
QByteArray readWholeFile(const QString &fileName, qint64 maxBytes);

// Fills the new file that replaceFile gives it, open as fd at path; the reason when it
// cannot, empty when it did.
using FileWriter = std::function<QString(int fd, const QString &path)>;

// The one way the program replaces a file: a new file in the same folder is filled by
// write, synced to disk, and renamed over the old one, and the folder is synced then, so
// that a power cut leaves the old file or the new one, whole. The new file has the given
// permissions, or else the old file's (0666 less the umask for a new one). A symbolic link
// keeps pointing to the replaced file; anything but a regular file in its place is
// refused. The system's reason when it cannot ("通常のファイルではありません" for a file that
// is no regular file); the old file then stays as it was.
std::optional<QString> replaceFile(const QString &fileName, const FileWriter &write,
    std::optional<QFileDevice::Permissions> permissions = {});

// A file renamed, made or removed in the folder is on disk only once the folder is synced.
void syncFolder(const QString &folder);

// Creates or replaces the file with the bytes, by replaceFile: a failing write leaves the
// old file as it was. A symbolic link keeps pointing to the
// replaced file; an existing file keeps its permissions, and anything but a regular file
// in its place is refused. Throws FileCreateError
// ("ファイル "<name>" を作成できません。 <reason>").
// When the folder allows no new file but the file exists, the file is overwritten in place
// and flushed to disk; a failure midway then says that the file is incomplete.
void writeWholeFile(const QString &fileName, QByteArrayView bytes);

} // namespace orvanel
