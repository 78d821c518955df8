#include "serve/RequestHead.h"

#include <QList>
#include <algorithm>

namespace orvanel {

namespace {

using Status = HeadReading::Status;

// Where the head ends (just after its blank line); -1 when it has not ended yet.
qsizetype headEnd(QByteArrayView bytes)
{
    // A line break directly followed by another ends the head. In "GET / HTTP/1.1\r\n\r\n" the
    // first LF is at 15, CR LF follow it, and the result is 18.
    for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1)) {
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
            return i + 2;
        if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n')
            return i + 3;
    }
    return -1;
}

bool isTokenCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenCharacter);
}

bool hasControlCharacters(QByteArrayView text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Compared as unsigned, since a byte from 0x80 up would be negative where char is signed
        // and would count as a control character.
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

QByteArrayView withoutCarriageReturn(QByteArrayView line)
{
    return line.endsWith('\r') ? line.chopped(1) : line;
}

bool readRequestLine(QByteArrayView line, RequestHead &head)
{
    const qsizetype first = line.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    if (second < 0 || line.indexOf(' ', second + 1) >= 0)
        return false;
    const QByteArrayView method = line.first(first);
    const QByteArrayView target = line.sliced(first + 1, second - first - 1);
    const QByteArrayView version = line.sliced(second + 1);
    if (!isToken(method) || !target.startsWith('/') || hasControlCharacters(target)
        || !(version == "HTTP/1.1" || version == "HTTP/1.0"))
        return false;
    head.method = method.toByteArray();
    head.target = target.toByteArray();
    return true;
}

bool readField(QByteArrayView line, RequestHead &head)
{
    const qsizetype colon = line.indexOf(':');
    // A blank is no token character, so "Host : x" fails here, and so does a folded line, which
    // starts with one.
    if (colon < 0 || !isToken(line.first(colon)))
        return false;
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    if (hasControlCharacters(value))
        return false;
    head.fields.emplace_back(line.first(colon).toByteArray().toLower(), value.toByteArray());
    return true;
}

} // namespace

QByteArray RequestHead::field(QByteArrayView name) const
{
    for (const auto &[fieldName, value] : fields)
        if (fieldName == name)
            return value;
    return {};
}

bool RequestHead::hasField(QByteArrayView name) const
{
    return std::any_of(
        fields.begin(), fields.end(), [name](const auto &field) { return field.first == name; });
}

QByteArray RequestHead::path() const
{
    const qsizetype question = target.indexOf('?');
    return question < 0 ? target : target.first(question);
}

QByteArray RequestHead::queryItem(QByteArrayView name) const
{
    const qsizetype question = target.indexOf('?');
    if (question < 0)
        return {};
    for (const QByteArray &item : target.sliced(question + 1).split('&')) {
        // Split at the first equals sign: "t=a=b" gives "a=b" for t. An item without one is passed
        // over.
        const qsizetype equals = item.indexOf('=');
        if (equals >= 0 && item.first(equals) == name)
            return item.sliced(equals + 1);
    }
    return {};
}

HeadReading readRequestHead(QByteArrayView received, const HeadLimits &limits)
{
    HeadReading reading;
    // Only the first maxBytes are searched, so a head that ends beyond them is too large even if
    // all of it has arrived. With a limit of 8192, a head of exactly 8192 bytes can pass; 8192
    // bytes without an end are TooLarge, 8191 are Incomplete.
    const qsizetype end = headEnd(received.first(std::min(received.size(), limits.maxBytes)));
    if (end < 0) {
        reading.status = received.size() >= limits.maxBytes ? Status::TooLarge : Status::Incomplete;
        return reading;
    }
    const QByteArrayView head = received.first(end);
    qsizetype lineStart = 0;
    int lineNumber = 0;
    for (qsizetype newline = head.indexOf('\n'); newline >= 0;
         lineStart = newline + 1, newline = head.indexOf('\n', lineStart), ++lineNumber) {
        const QByteArrayView line = withoutCarriageReturn(head.sliced(lineStart, newline - lineStart));
        if (line.isEmpty() && lineNumber == 0) {
            reading.status = Status::Malformed;
            return reading;
        }
        if (line.isEmpty())
            break;
        if (lineNumber > limits.maxFields) {
            reading.status = Status::TooLarge;
            return reading;
        }
        const bool read
            = lineNumber == 0 ? readRequestLine(line, reading.head) : readField(line, reading.head);
        if (!read) {
            reading.status = Status::Malformed;
            return reading;
        }
    }
    reading.status = Status::Complete;
    reading.length = end;
    return reading;
}

} // namespace orvanel
