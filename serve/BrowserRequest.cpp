/*
 * Turns a text message from a page into a checked request, or into a refusal the page can show.
 * readBrowserRequest parses the JSON, rules out repeated members and hands the object to the
 * reader for its type. That reader checks the set of fields before it looks at their values, then
 * fills a request whose other members keep their defaults. Mark, output and guide requests end in
 * readDevice, which adds the relay; nothing is kept between calls.
 */
#include "serve/BrowserRequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>

namespace orvanel {

namespace {

BrowserRequestReading refused(const QString &why)
{
    return { std::nullopt, why };
}

BrowserRequest requestOf(BrowserRequest::Kind kind)
{
    BrowserRequest request;
    request.kind = kind;
    return request;
}

QString wrongFields()
{
    return QStringLiteral("メッセージの項目が違います");
}

// Text a page may send: whole characters (no lone surrogate, which would be kept as "?"),
// none of them a control, a format character or a line or paragraph separator, which
// would break the lines of a table or a sheet.
bool printable(QStringView text)
{
    if (!text.isValidUtf16())
        return false;
    // Code points are judged instead of UTF-16 units, so that a character outside the basic plane
    // is seen as one character and not as two surrogates. An empty text passes, which is what lets
    // a note be empty.
    const QList<uint> points = text.toUcs4();
    return std::all_of(points.begin(), points.end(), [](uint point) {
        const QChar::Category category = QChar::category(char32_t(point));
        return QChar::isPrint(char32_t(point)) && category != QChar::Separator_Line
            && category != QChar::Separator_Paragraph;
    });
}

// Whether the character shows anything by itself: blanks, marks on nothing and the fillers
// of Hangul and Braille do not, and a name of nothing else would name nobody.
bool visible(char32_t point)
{
    static constexpr std::array<char32_t, 7> kFillers { 0x115F, 0x1160, 0x17B4, 0x17B5, 0x2800, 0x3164,
        0xFFA0 };
    const QChar::Category category = QChar::category(point);
    return category != QChar::Separator_Space && category != QChar::Mark_NonSpacing
        && category != QChar::Mark_Enclosing
        && std::find(kFillers.begin(), kFillers.end(), point) == kFillers.end();
}

// How many members the outermost object of a well-formed JSON text has as written: a
// QJsonObject keeps only the last of members of one name, and so has fewer.
qsizetype membersWritten(QByteArrayView json)
{
    // Counts the colons that stand outside strings at depth 1, one for each member. In
    // {"a":{"b":1},"c":"x:y"} the colon after b is at depth 2 and the one in x:y is inside a
    // string, so the count is 2.
    qsizetype members = 0;
    int depth = 0;
    bool inString = false;
    for (qsizetype at = 0; at < json.size(); ++at) {
        const char c = json[at];
        if (inString) {
            // The character after a backslash is skipped, otherwise an escaped quote would seem to
            // end the string and the colons and braces after it would be counted.
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        else if (c == ':' && depth == 1)
            ++members;
    }
    return members;
}

// Whether the object has exactly the required fields and no others but the optional ones,
// each a string.
bool hasStringFields(const QJsonObject &object, std::initializer_list<QStringView> required,
    std::initializer_list<QStringView> optional = {})
{
    // A missing field reads as undefined, which is not a string, so this loop catches both an
    // absent and a wrongly typed field. The next loop then catches names that belong to neither
    // list.
    for (const QStringView name : required)
        if (!object.value(name).isString())
            return false;
    for (auto field = object.begin(); field != object.end(); ++field) {
        const QString name = field.key();
        const bool known = std::find(required.begin(), required.end(), name) != required.end()
            || std::find(optional.begin(), optional.end(), name) != optional.end();
        if (!known || !field.value().isString())
            return false;
    }
    return true;
}

// Read in both directions, by markOf for incoming text and by markName for outgoing text. A new
// Mark needs its entry here, since markName uses the entry it finds without checking that there is
// one.
constexpr std::array<std::pair<QStringView, BrowserRequest::Mark>, 4> kMarks { {
    { u"excluded", BrowserRequest::Mark::Excluded },
    { u"failed", BrowserRequest::Mark::Failed },
    { u"onHold", BrowserRequest::Mark::OnHold },
    { u"cancel", BrowserRequest::Mark::Cancel },
} };

std::optional<BrowserRequest::Mark> markOf(const QString &text)
{
    for (const auto &[name, mark] : kMarks)
        if (text == name)
            return mark;
    return std::nullopt;
}

BrowserRequestReading readDevice(const QJsonObject &object, BrowserRequest request)
{
    // The callers have already checked that relay is a string. The refusal quotes no more than its
    // first 10 characters, so a long text is not sent back whole.
    const QString device = object.value(u"relay").toString();
    const std::optional<RelayNumber> relay = relayOfDeviceText(device);
    if (!relay)
        return refused(QStringLiteral("%1 はリレーの番号ではありません").arg(device.left(10)));
    request.relay = *relay;
    return { request, {} };
}

BrowserRequestReading readMark(const QJsonObject &object)
{
    if (!hasStringFields(object, { u"type", u"relay", u"mark" }, { u"note" }))
        return refused(wrongFields());
    BrowserRequest request = requestOf(BrowserRequest::Kind::Mark);
    const std::optional<BrowserRequest::Mark> mark = markOf(object.value(u"mark").toString());
    if (!mark)
        return refused(QStringLiteral("知らない印です"));
    request.mark = *mark;
    // A note is refused by its presence, not its content: with excluded or cancel even an empty
    // note field fails.
    const bool takesNote = *mark == BrowserRequest::Mark::Failed || *mark == BrowserRequest::Mark::OnHold;
    if (object.contains(u"note") && !takesNote)
        return refused(wrongFields());
    // Blanks at the ends are removed before the length is checked, so they don't count towards the
    // limit. An absent note becomes an empty one. A line break inside the text is a control
    // character and is refused.
    request.note = object.value(u"note").toString().trimmed();
    if (request.note.size() > kMaxNoteCharacters || !printable(request.note))
        return refused(
            QStringLiteral("メモは %1 文字まで、制御文字なしで書いてください").arg(kMaxNoteCharacters));
    return readDevice(object, request);
}

BrowserRequestReading readName(const QJsonObject &object)
{
    if (!hasStringFields(object, { u"type", u"name" }))
        return refused(wrongFields());
    // phoneName both checks and trims, so the request carries the trimmed name and not the text as
    // typed.
    const std::optional<QString> name = phoneName(object.value(u"name").toString());
    if (!name)
        return refused(QStringLiteral("名前は 1 〜 %1 文字で、制御文字なしで書いてください")
                           .arg(kMaxPhoneNameCharacters));
    BrowserRequest request = requestOf(BrowserRequest::Kind::Name);
    request.name = *name;
    return { request, {} };
}

BrowserRequestReading readOutput(const QJsonObject &object)
{
    using Output = BrowserRequest::Output;
    static const std::array<std::pair<QStringView, Output>, 4> kActions { {
        { u"hold", Output::Hold },
        { u"keep", Output::Keep },
        { u"release", Output::Release },
        { u"pulse", Output::Pulse },
    } };
    if (!hasStringFields(object, { u"type", u"relay", u"action" }))
        return refused(wrongFields());
    BrowserRequest request = requestOf(BrowserRequest::Kind::Output);
    const QString action = object.value(u"action").toString();
    // The action must match exactly, including its case: hold is known, Hold is not.
    const auto known = std::find_if(
        kActions.begin(), kActions.end(), [&action](const auto &each) { return action == each.first; });
    if (known == kActions.end())
        return refused(QStringLiteral("知らない出力の操作です"));
    request.output = known->second;
    return readDevice(object, request);
}

} // namespace

BrowserRequestReading readBrowserRequest(QByteArrayView message)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(message.toByteArray(), &error);
    // A valid JSON array is refused here too, because only an object can carry a type.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refused(QStringLiteral("読めないメッセージです"));
    const QJsonObject object = document.object();
    // {"type":"next","type":"mark"} would be read as a mark.
    if (membersWritten(message) != object.size())
        return refused(wrongFields());
    // A type that is missing or not a string reads as empty text, matches none of the kinds below
    // and ends in the last refusal.
    const QString type = object.value(u"type").toString();
    if (type == u"mark")
        return readMark(object);
    if (type == u"name")
        return readName(object);
    if (type == u"output")
        return readOutput(object);
    if (type == u"guide") {
        if (!hasStringFields(object, { u"type", u"relay" }))
            return refused(wrongFields());
        return readDevice(object, requestOf(BrowserRequest::Kind::Guide));
    }
    if (type == u"next") {
        if (!hasStringFields(object, { u"type" }))
            return refused(wrongFields());
        return { requestOf(BrowserRequest::Kind::Next), {} };
    }
    return refused(QStringLiteral("知らない種類のメッセージです"));
}

std::optional<QString> phoneName(const QString &typed)
{
    // The length is checked after trimming and counts UTF-16 units, so a character outside the
    // basic plane takes 2 of the 40. Blanks between words are allowed. A name made only of U+3164
    // is printable but shows nothing, and so is refused by the last test.
    const QString name = typed.trimmed();
    const QList<uint> points = name.toUcs4();
    if (name.isEmpty() || name.size() > kMaxPhoneNameCharacters || !printable(name)
        || std::none_of(points.begin(), points.end(), [](uint point) { return visible(char32_t(point)); }))
        return std::nullopt;
    return name;
}

QString markName(BrowserRequest::Mark mark)
{
    // The search relies on kMarks holding each Mark; the result is used without a test for the
    // end.
    const auto named = std::find_if(
        kMarks.begin(), kMarks.end(), [mark](const auto &each) { return each.second == mark; });
    return named->first.toString();
}

} // namespace orvanel
