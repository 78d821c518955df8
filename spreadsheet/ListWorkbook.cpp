/*
 * Turns the bytes of a list file into a ListWorkbook. readListFile loads the file and hands it to
 * readListWorkbook, which looks at the leading bytes: zip archives go to readOds or readXlsx,
 * other content is decoded by decodeListText and split into one sheet by readCsvSheet. The same
 * limits are passed along the whole path.
 */
#include "spreadsheet/ListWorkbook.h"

#include "core/AnsiCodePage.h"
#include "core/Errors.h"
#include "core/WholeFile.h"
#include "spreadsheet/SheetBuilder.h"
#include "spreadsheet/WorkbookReaders.h"
#include "spreadsheet/ZipArchive.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace orvanel {

namespace {

QString decode(QByteArrayView bytes, QStringDecoder::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

std::optional<QString> validUtf8(QByteArrayView bytes)
{
    // Stateless makes a character cut off at the end of the bytes an error, where a stateful
    // decoder would wait for the rest.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QChar separatorOf(QStringView text)
{
    // Without a line break indexOf gives -1, and left then returns the whole text. A tie, such as
    // a line with neither character, goes to the comma.
    const QStringView firstLine = text.left(text.indexOf(u'\n'));
    return firstLine.count(u'\t') > firstLine.count(u',') ? QChar(u'\t') : QChar(u',');
}

} // namespace

QString decodeListText(QByteArrayView bytes)
{
    // The marks are cut off, or the first cell would begin with an invisible character and its
    // heading would not match.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decode(bytes.sliced(2), QStringDecoder::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return decode(bytes.sliced(2), QStringDecoder::Utf16BE);
    if (std::optional<QString> text = validUtf8(bytes))
        return std::move(*text);
    return fromAnsi(bytes);
}

Sheet readCsvSheet(QStringView text, const QString &name, const SpreadsheetLimits &limits)
{
    SheetBuilder builder(name, limits);
    const QChar separator = separatorOf(text);
    // Counts blank lines too, though the builder drops them: "a", a blank line and "b" become rows
    // 1 and 3.
    int row = 1;
    int column = 0;
    QString field;
    bool quoted = false; // inside a quoted field
    const auto endField = [&] {
        builder.cell(column++, field);
        field.clear();
    };
    const auto endRow = [&] {
        endField();
        builder.endRow(row++);
        column = 0;
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        // Separators and line breaks are plain text here. A doubled quote adds one quote and skips
        // its twin, so "a""b" reads as a"b; a single one ends the quoted part.
        if (quoted) {
            if (c != u'"')
                field += c;
            else if (at + 1 < text.size() && text[at + 1] == u'"')
                field += text[++at];
            else
                quoted = false;
        } else if (c == u'"' && field.isEmpty()) {
            // A quote opens quoting at the start of a field; later in an unquoted one, as in 5"x,
            // it is kept as text.
            quoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is one line end; taken as two, it would number the rows 1, 3, 5.
            if (c == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
                ++at;
            endRow();
        } else {
            field += c;
        }
    }
    // Ends a last line that has no line break. After a closing line break both tests fail, so no
    // extra row arises; "a," leaves column at 1 and still ends its row.
    if (!field.isEmpty() || column > 0)
        endRow();
    return builder.finish();
}

ListWorkbook readListWorkbook(QByteArrayView bytes, const QString &name, const SpreadsheetLimits &limits)
{
    if (bytes.startsWith("\xD0\xCF\x11\xE0"))
        throw ImportError(QStringLiteral(
            "%1 は Excel 97-2003 ブック (xls) のため読めません。xlsx で保存してから読み込んでください。")
                              .arg(name));
    // The second signature is that of an archive without entries, which would otherwise be taken
    // for CSV text.
    if (!bytes.startsWith("PK\x03\x04") && !bytes.startsWith("PK\x05\x06")) {
        ListWorkbook book { ListFormat::Csv, {} };
        book.sheets.push_back(
            readCsvSheet(decodeListText(bytes), QFileInfo(name).completeBaseName(), limits));
        return book;
    }
    ZipArchive archive(bytes.toByteArray(), limits);
    const std::optional<QByteArray> mimetype = archive.read(QStringLiteral("mimetype"));
    if (mimetype && mimetype->startsWith("application/vnd.oasis.opendocument.spreadsheet"))
        return readOds(archive, limits);
    // The workbook may lie elsewhere than in xl, so the package's relationships are enough to try
    // readXlsx.
    if (archive.contains(QStringLiteral("xl/workbook.xml"))
        || archive.contains(QStringLiteral("_rels/.rels")))
        return readXlsx(archive, limits);
    throw ImportError(
        QStringLiteral("%1 は xlsx でも ods でもない zip ファイルのため読めません。").arg(name));
}

ListWorkbook readListFile(const QString &fileName, const SpreadsheetLimits &limits)
{
    return readListWorkbook(
        readWholeFile(fileName, limits.fileBytes), QFileInfo(fileName).fileName(), limits);
}

} // namespace orvanel
