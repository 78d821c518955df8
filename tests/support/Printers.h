#pragma once

#include <QString>
#include <ostream>
#include <string>

// QString values in GoogleTest's messages as readable UTF-8 with line breaks spelled out,
// instead of the bytes of the object.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"'
         << QString(text)
                .replace(u'\r', QStringLiteral("\\r"))
                .replace(u'\n', QStringLiteral("\\n"))
                .toStdString()
         << '"';
}

namespace orvanel::test {

// A table case named by its text: "(empty)" for none, line breaks spelled out.
inline std::string caseText(const char16_t *text)
{
    const QString value = QString::fromUtf16(text);
    return value.isEmpty() ? std::string("(empty)")
                           : QString(value).replace(u'\r', QStringLiteral("\\r")).toStdString();
}

} // namespace orvanel::test
