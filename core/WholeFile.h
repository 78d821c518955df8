#pragma once

#include <QByteArray>
#include <QString>

namespace orvanel {

// Files are read and written whole, within one call. Only regular files (or links to
// them) are read or replaced: a named pipe, a device or a socket could hold the program
// or never end, and is refused with the reason "通常のファイルではありません".

// The file's bytes. Throws FileOpenError ("ファイル <name> は開けません。 <reason> ")
// when it cannot be opened or read (a folder or anything else that is not a regular file
// in its place included), and LimitError when it holds more than maxBytes.
QByteArray readWholeFile(const QString &fileName, qint64 maxBytes);

// Creates or replaces the file with the bytes. The bytes go to a new file in the same
// folder first, which replaces the old file only once it is complete and on disk: a
// failing write leaves the old file as it was. A symbolic link keeps pointing to the
// replaced file; an existing file keeps its permissions, and anything but a regular file
// in its place is refused. Throws FileCreateError
// ("ファイル "<name>" を作成できません。 <reason>").
// When the folder allows no new file but the file exists, the file is overwritten in place
// and flushed to disk; a failure midway then says that the file is incomplete.
void writeWholeFile(const QString &fileName, QByteArrayView bytes);

} // namespace orvanel
