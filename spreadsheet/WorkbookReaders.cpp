/*
 * Reads the XML parts of xlsx and ods archives into sheets of plain text. readXlsx follows
 * relationships from the package to the workbook and on to its worksheets, loading the shared
 * strings first because cells refer to them by index; readOds takes its tables from content.xml
 * alone. Both give cells, rows and merged ranges to a SheetBuilder. The helpers share one
 * forward-moving QXmlStreamReader, so each must take its element's attributes before reading on
 * and must stop at that element's end.
 */
#include "spreadsheet/WorkbookReaders.h"

#include "core/Errors.h"
#include "spreadsheet/SheetBuilder.h"
#include "spreadsheet/ZipArchive.h"

#include <QDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <climits>

namespace orvanel {

namespace {

constexpr qint64 kMaxRepeat = 1 << 20; // a sheet's rows, the most any spreadsheet has
constexpr int kMaxSpaces = 1000; // what one text:s may stand for

// For parts a book cannot do without; relationshipsOf and sharedStrings call read themselves, as
// they can go on with nothing.
QByteArray requiredPart(ZipArchive &archive, const QString &name)
{
    std::optional<QByteArray> part = archive.read(name);
    if (!part)
        throw ImportError(QStringLiteral("ブックに %1 がないため読めません。").arg(name));
    return std::move(*part);
}

// Called after a read loop, because atEnd also becomes true on an error: without this, damaged XML
// would pass as a shorter sheet.
void checkXml(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        throw ImportError(QStringLiteral("ブックの %1 を読めません（%2 行目: %3）。")
                              .arg(part)
                              .arg(xml.lineNumber())
                              .arg(xml.errorString()));
}

// An attribute by its local name, whatever its namespace prefix.
QString attribute(const QXmlStreamReader &xml, QStringView localName)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute &found : attributes)
        if (found.name() == localName)
            return found.value().toString();
    return {};
}

// A missing, unreadable or less than 1 count gives the fallback, a large one is cut to most: with
// 1 and 1000, "0" gives 1 and "5000" gives 1000.
qint64 count(const QXmlStreamReader &xml, QStringView localName, qint64 fallback, qint64 most)
{
    bool ok = false;
    const qint64 value = attribute(xml, localName).toLongLong(&ok);
    return ok && value >= 1 ? std::min(value, most) : fallback;
}

// Called before a sheet is read, so the one beyond the limit costs no work.
void checkRoomForSheet(const ListWorkbook &book, const SpreadsheetLimits &limits)
{
    if (book.sheets.size() >= std::size_t(limits.sheets))
        throw LimitError(QStringLiteral("ブックのシートが %1 枚を超えるため読めません。").arg(limits.sheets));
}

// ---- xlsx ----

struct Relationship {
    QString id;
    QString type;
    QString target; // the part it names, from the archive's root
};

// The relationships of a part, from its .rels part beside it; none without one.
std::vector<Relationship> relationshipsOf(ZipArchive &archive, const QString &part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part has no slash, so
    // lastIndexOf gives -1, the folder is empty and the name becomes "_rels/.rels", the package's
    // own.
    const qsizetype slash = part.lastIndexOf(u'/');
    const QString folder = part.left(slash + 1);
    const QString relsName
        = folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    const std::optional<QByteArray> bytes = archive.read(relsName);
    std::vector<Relationship> relationships;
    if (!bytes)
        return relationships;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        QString target = attribute(xml, u"Target");
        // A leading slash means the archive's root; other targets are relative to the part's
        // folder, so "worksheets/sheet1.xml" beside the workbook becomes
        // "xl/worksheets/sheet1.xml". cleanPath then resolves any "..", as the archive is searched
        // by plain names.
        target = target.startsWith(u'/') ? target.mid(1) : folder + target;
        relationships.push_back({ attribute(xml, u"Id"), attribute(xml, u"Type"), QDir::cleanPath(target) });
    }
    checkXml(xml, relsName);
    return relationships;
}

// Compares the end of the type, since the strict and transitional forms of the format begin it
// differently. The result points into the vector, which must outlive it.
const Relationship *ofType(const std::vector<Relationship> &relationships, QStringView typeEnd)
{
    const auto found = std::find_if(relationships.begin(), relationships.end(),
        [typeEnd](const Relationship &relationship) { return relationship.type.endsWith(typeEnd); });
    return found == relationships.end() ? nullptr : &*found;
}

// The text of a shared or inline string (si, is): its runs, not its phonetic readings (rPh).
QString richText(QXmlStreamReader &xml)
{
    QString text;
    // The reader stands on the start of si or is, which counts as depth 1; the loop ends having
    // read its end tag.
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // readElementText also takes the end tag of t, so depth must not be raised for it.
            // With "盤" in a run and "バン" in an rPh, phonetic is 0 at the first t and 1 at the
            // second, and the text is "盤".
            if (xml.name() == u"t" && phonetic == 0) {
                text += xml.readElementText();
                continue;
            }
            ++depth;
            phonetic += xml.name() == u"rPh" ? 1 : 0;
        } else if (xml.isEndElement()) {
            --depth;
            phonetic -= xml.name() == u"rPh" ? 1 : 0;
        }
    }
    return text;
}

std::vector<QString> sharedStrings(ZipArchive &archive, const QString &part, const SpreadsheetLimits &limits)
{
    std::vector<QString> strings;
    const std::optional<QByteArray> bytes = archive.read(part);
    // A workbook may do without this part; its cells then hold numbers or inline text.
    if (!bytes)
        return strings;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"si")
            continue;
        if (qint64(strings.size()) >= limits.sharedStrings)
            throw LimitError(QStringLiteral("ブックの共有文字列が %1 個を超えるため読めません。")
                                 .arg(limits.sharedStrings));
        // An entry without text is stored as well: cells refer to strings by position, and leaving
        // one out would shift those after it.
        strings.push_back(richText(xml));
    }
    checkXml(xml, part);
    return strings;
}

// "AB12": column 27 (0 is A) and row 12; nothing for another text.
std::optional<std::pair<int, int>> cellReference(QStringView reference)
{
    int column = 0;
    qsizetype at = 0;
    // Letters are digits from 1 to 26: "AB" gives 1, then 1 * 26 + 2 = 28, returned as 27. The
    // bound of 16384 (XFD, the last xlsx column) also stops long runs of letters before the int
    // overflows.
    for (; at < reference.size() && reference[at] >= u'A' && reference[at] <= u'Z' && column <= 16384; ++at)
        column = column * 26 + (reference[at].unicode() - u'A' + 1);
    bool ok = false;
    const int row = reference.sliced(at).toInt(&ok);
    if (at == 0 || column > 16384 || (at < reference.size() && (!ok || row < 1)))
        return std::nullopt;
    // Letters without a row number give row 0, which SheetBuilder::merge refuses; worksheet uses
    // the column alone for cells.
    return std::pair { column - 1, at < reference.size() ? row : 0 };
}

QString cellValue(QXmlStreamReader &xml, const std::vector<QString> &strings)
{
    // Taken now, because the attributes are gone once the reader moves on.
    const QString type = attribute(xml, u"t");
    QString value;
    QString inlineText;
    while (!xml.atEnd()) {
        xml.readNext();
        // Elements inside the cell are read or skipped whole, so this end tag is the cell's own
        // and worksheet goes on right after it.
        if (xml.isEndElement() && xml.name() == u"c")
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"v")
            value = xml.readElementText();
        else if (xml.name() == u"is")
            inlineText = richText(xml);
        else
            xml.skipCurrentElement();
    }
    // The value is an index into the shared strings. One that is negative, unreadable or past the
    // end gives an empty cell, not an error.
    if (type == u"s") {
        bool ok = false;
        const qulonglong index = value.toULongLong(&ok);
        return ok && index < strings.size() ? strings[index] : QString();
    }
    if (type == u"inlineStr")
        return inlineText;
    if (type == u"b")
        return value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Formula text, error codes and ISO dates stay as stored; numberText is kept for cells typed
    // as numbers or not typed.
    if (type == u"str" || type == u"e" || type == u"d")
        return value;
    return value.isEmpty() ? value : numberText(value);
}

Sheet worksheet(ZipArchive &archive, const QString &part, const QString &name,
    const std::vector<QString> &strings, const SpreadsheetLimits &limits)
{
    const QByteArray bytes = requiredPart(archive, part);
    QXmlStreamReader xml(bytes);
    SheetBuilder builder(name, limits);
    int row = 0;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"row") {
            builder.endRow(row);
        } else if (xml.isStartElement() && xml.name() == u"row") {
            bool ok = false;
            const int number = attribute(xml, u"r").toInt(&ok);
            // The r attribute is optional: a row without one follows the row before, so after row
            // 7 it is row 8. column goes back to -1 so that the first cell without a reference
            // lands in column 0.
            row = ok && number >= 1 ? number : row + 1;
            column = -1;
        } else if (xml.isStartElement() && xml.name() == u"c") {
            const std::optional<std::pair<int, int>> reference = cellReference(attribute(xml, u"r"));
            // Cells without a reference continue from the last one: after C5 (column 2) the next
            // is column 3. The reference is read before cellValue, which moves the reader past the
            // cell.
            column = reference ? reference->first : column + 1;
            builder.cell(column, cellValue(xml, strings));
        } else if (xml.isStartElement() && xml.name() == u"mergeCell") {
            const QStringList corners = attribute(xml, u"ref").split(u':');
            const auto first = cellReference(corners.value(0));
            // A ref with one corner has no second text, so last is empty and the range is ignored.
            const auto last = cellReference(corners.value(1));
            if (first && last)
                builder.merge(first->second, first->first, last->second, last->first);
        }
    }
    checkXml(xml, part);
    return builder.finish();
}

// ---- ods ----

QString paragraphText(QXmlStreamReader &xml)
{
    QString text;
    // The reader stands on the paragraph's start tag. Spans and links raise depth, so their text
    // joins the paragraph in order.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isEndElement()) {
            --depth;
        } else if (xml.isStartElement()) {
            const QStringView name = xml.name();
            // Runs of blanks, tabs and line breaks are elements in ods: an s with c="3" adds three
            // blanks, one without c adds one.
            if (name == u"s")
                text += QString(int(count(xml, u"c", 1, kMaxSpaces)), u' ');
            else if (name == u"tab")
                text += u'\t';
            else if (name == u"line-break")
                text += u'\n';
            // skipCurrentElement takes the end tag too, so depth stays as it is. Notes and
            // annotations are skipped so that their text does not mix with the cell's.
            if (name == u"s" || name == u"tab" || name == u"line-break" || name == u"note"
                || name == u"annotation")
                xml.skipCurrentElement();
            else
                ++depth;
        }
    }
    return text;
}

// The cell's text: its value for numbers, truth values and dates, else its paragraphs.
QString odsCellText(QXmlStreamReader &xml)
{
    // The typed value is preferred to the paragraphs, which show it as formatted: a float with
    // value 1234.5 may be displayed as "1,234.50" and reads as "1234.5".
    const QString type = attribute(xml, u"value-type");
    QString value;
    if (type == u"float" || type == u"percentage" || type == u"currency")
        value = numberText(attribute(xml, u"value"));
    else if (type == u"boolean")
        value
            = attribute(xml, u"boolean-value") == u"true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    else if (type == u"date")
        value = attribute(xml, u"date-value");
    else if (type == u"time")
        value = attribute(xml, u"time-value");
    QStringList paragraphs;
    while (!xml.atEnd()) {
        xml.readNext();
        // Children are read or skipped whole, so the first end tag met here is the cell's own.
        if (xml.isEndElement())
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"p" || xml.name() == u"h")
            paragraphs << paragraphText(xml);
        else
            xml.skipCurrentElement(); // annotations, frames
    }
    // Strings have no value here, and neither has a number whose value attribute is missing; both
    // take the displayed paragraphs, joined by line breaks.
    return value.isEmpty() ? paragraphs.join(u'\n') : value;
}

void odsRow(QXmlStreamReader &xml, SheetBuilder &builder, int row, const SpreadsheetLimits &limits)
{
    // 64 bits, since one cell may add up to 1048576 and a row can hold many such cells.
    qint64 column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"table-row")
            return;
        if (!xml.isStartElement())
            continue;
        // Covered cells lie under a merged range but still take up columns; skipping them would
        // shift the cells after them to the left.
        if (xml.name() != u"table-cell" && xml.name() != u"covered-table-cell") {
            xml.skipCurrentElement();
            continue;
        }
        // The three counts are read before odsCellText moves the reader to the cell's end.
        const qint64 repeated = count(xml, u"number-columns-repeated", 1, kMaxRepeat);
        const qint64 columnsSpanned = count(xml, u"number-columns-spanned", 1, kMaxRepeat);
        const qint64 rowsSpanned = count(xml, u"number-rows-spanned", 1, kMaxRepeat);
        const QString text = odsCellText(xml);
        // A cell in row 5 spanning 3 rows gives 5 to 5 + 3 - 1 = 7. The minimums keep both sums
        // within int; merge itself cuts the last column to the limit.
        if ((columnsSpanned > 1 || rowsSpanned > 1) && column < limits.columns)
            builder.merge(row, int(column), int(std::min<qint64>(row + rowsSpanned - 1, INT_MAX)),
                int(std::min<qint64>(column + columnsSpanned - 1, limits.columns)));
        // "X" repeated 3 times at column 2 fills 2, 3 and 4, and the next cell is column 5. A long
        // run of empty cells costs no loop, it just moves column on.
        for (qint64 copy = 0; !text.isEmpty() && copy < repeated && column + copy < limits.columns; ++copy)
            builder.cell(int(column + copy), text);
        column += repeated;
    }
}

Sheet odsTable(QXmlStreamReader &xml, const SpreadsheetLimits &limits)
{
    SheetBuilder builder(attribute(xml, u"name"), limits);
    qint64 row = 0; // the last row read
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            --depth;
        } else if (xml.isStartElement()) {
            if (xml.name() == u"table-row") {
                const qint64 repeated = count(xml, u"number-rows-repeated", 1, kMaxRepeat);
                // The cap leaves room for the up to kMaxRepeat copies that endRow numbers upwards
                // from here, so number + copy cannot overflow.
                const int number = int(std::min<qint64>(row + 1, INT_MAX - kMaxRepeat));
                odsRow(xml, builder, number, limits);
                // odsRow leaves its cells in the builder and this stores them: with row at 3 and 3
                // repeats they become rows 4, 5 and 6, and row moves on to 6. Blank repeated rows
                // store nothing but still advance the numbering.
                builder.endRow(number, int(repeated));
                row += repeated;
            } else if (xml.name() == u"table-header-rows" || xml.name() == u"table-row-group"
                || xml.name() == u"table-rows") {
                // Groups are entered, not skipped, as rows lie inside them; their end tags bring
                // depth down again. A table-row does not raise depth, because odsRow takes its end
                // tag.
                ++depth;
            } else {
                xml.skipCurrentElement(); // columns, shapes, named ranges
            }
        }
    }
    return builder.finish();
}

} // namespace

ListWorkbook readXlsx(ZipArchive &archive, const SpreadsheetLimits &limits)
{
    // The package's own relationships (_rels/.rels) name the workbook.
    const std::vector<Relationship> root = relationshipsOf(archive, QString());
    const Relationship *office = ofType(root, u"/officeDocument");
    // A package without a usable relationship is tried at the usual place; requiredPart throws if
    // nothing is there.
    const QString workbookPart = office ? office->target : QStringLiteral("xl/workbook.xml");
    const QByteArray workbook = requiredPart(archive, workbookPart);
    const std::vector<Relationship> parts = relationshipsOf(archive, workbookPart);
    // The same fallback for the strings: sharedStrings.xml in the workbook's folder, and no
    // strings if that is absent too.
    const Relationship *strings = ofType(parts, u"/sharedStrings");
    const std::vector<QString> shared = sharedStrings(archive,
        strings ? strings->target
                : workbookPart.left(workbookPart.lastIndexOf(u'/') + 1) + QStringLiteral("sharedStrings.xml"),
        limits);

    ListWorkbook book { ListFormat::Xlsx, {} };
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"sheet")
            continue;
        checkRoomForSheet(book, limits);
        // The whole local name is compared, so this finds r:id and not sheetId.
        const QString id = attribute(xml, u"id");
        const auto part = std::find_if(parts.begin(), parts.end(),
            [&id](const Relationship &relationship) { return relationship.id == id; });
        // One sheet without its part fails the whole book, so the result cannot silently lack a
        // sheet.
        if (part == parts.end())
            throw ImportError(QStringLiteral("ブックのシート「%1」の部品がないため読めません。")
                                  .arg(attribute(xml, u"name")));
        // Sheets come in the order the workbook lists them, whatever the order of parts in the
        // archive.
        book.sheets.push_back(worksheet(archive, part->target, attribute(xml, u"name"), shared, limits));
    }
    checkXml(xml, workbookPart);
    return book;
}

ListWorkbook readOds(ZipArchive &archive, const SpreadsheetLimits &limits)
{
    const QByteArray content = requiredPart(archive, QStringLiteral("content.xml"));
    ListWorkbook book { ListFormat::Ods, {} };
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"table")
            continue;
        checkRoomForSheet(book, limits);
        // odsTable reads through to the table's end tag, so a table nested inside a sheet is not
        // added as a sheet of its own.
        book.sheets.push_back(odsTable(xml, limits));
    }
    checkXml(xml, QStringLiteral("content.xml"));
    return book;
}

} // namespace orvanel
