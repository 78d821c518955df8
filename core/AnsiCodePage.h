#pragma once

#include <QByteArray>
#include <QString>

namespace orvanel {

// The 8-bit code page that stands for the system's ANSI code page: code page 932
// (Shift-JIS as Windows writes it), converted through iconv.

// Characters that code page 932 lacks become its substitute character "?".
QByteArray toAnsi(QStringView text);
// Bytes that are not valid code page 932 become U+FFFD, one per byte. The single bytes
// 80, A0 and FD to FF read as U+0080, U+F8F0 and U+F8F1 to U+F8F3 and are written back
// as they were.
QString fromAnsi(QByteArrayView bytes);

} // namespace orvanel
