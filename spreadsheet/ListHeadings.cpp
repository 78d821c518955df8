/*
 * Finds which columns of a spreadsheet hold the fields of an I/O list and reads its data rows.
 * recognizeHeadings judges the first rows of a sheet through headingField and yields a
 * ListMapping; recallMapping yields one from headings that mappedHeadings took from an earlier
 * book; listRows turns either into rows of text. Headings are compared in the folded form of
 * normalizedHeading, on both sides of a comparison. A mapping holds indexes, so it goes with the
 * book it was found in.
 */
#include "spreadsheet/ListHeadings.h"

#include <QHash>
#include <algorithm>

namespace orvanel {

namespace {

// Both lists are compared as they stand with the result of normalizedHeading, so an entry with a
// capital, a blank or a separator would match nothing: "I/O" is entered as "io".
struct FieldNames {
    ListField field;
    std::vector<QString> names; // whole headings, as normalized
    std::vector<QString> words; // words a heading may hold
};

// In the order a heading holding words of two fields goes by: the more particular first.
const std::vector<FieldNames> &fieldNames()
{
    static const std::vector<FieldNames> names {
        { ListField::Terminal,
            { "端子", "端子番号", "端子no", "端子台", "端子台番号", "tb", "tbno", "terminal", "terminalno" },
            { "端子", "terminal" } },
        { ListField::Drawing,
            { "図面", "図番", "図面番号", "図面no", "ページ", "頁", "図面ページ", "drawing", "drawingno",
                "dwg", "dwgno", "page" },
            { "図面", "図番", "ページ", "drawing" } },
        { ListField::Panel,
            { "盤", "盤名", "盤名称", "盤番号", "制御盤", "設置盤", "設置場所", "場所", "panel", "panelname",
                "cabinet", "location" },
            { "盤", "panel" } },
        { ListField::Type,
            { "種別", "種類", "入出力", "io", "区分", "io区分", "入出力区分", "入出力種別", "信号種別",
                "type", "kind", "inout" },
            { "種別", "入出力" } },
        { ListField::Device,
            { "デバイス", "デバイス番号", "デバイスno", "デバイスアドレス", "アドレス", "番地", "リレー",
                "リレー番号", "io番号", "ioアドレス", "iono", "入出力番号", "plcアドレス", "plc番地",
                "device", "address", "addr", "dev" },
            { "デバイス", "アドレス", "番地", "address" } },
        { ListField::Comment,
            { "コメント", "信号名", "信号名称", "信号", "信号内容", "名称", "機器名", "機器名称", "内容",
                "用途", "説明", "comment", "signal", "signalname", "name", "description" },
            { "コメント", "信号名", "名称", "comment" } },
    };
    return names;
}

// A heading as headings compare: in half width, lower case, without blanks and separators.
QString normalizedHeading(QStringView heading)
{
    static const QString separators = QStringLiteral("・_-.()[]/:#|'\"");
    // Folding comes before the separators are dropped: a full-width "Ｉ／Ｏ 番号" first becomes "i/o
    // 番号", and its slash is then one the list knows, which leaves "io番号".
    const QString folded = heading.toString().normalized(QString::NormalizationForm_KC).toLower();
    QString normalized;
    for (const QChar c : folded)
        if (!c.isSpace() && !separators.contains(c))
            normalized += c;
    return normalized;
}

QString cellText(QString text)
{
    // The pair goes first, so that it becomes one blank and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text.trimmed();
}

// The fields of a heading row: exact names first, leftmost first, then headings that hold
// a field's word; a column goes to one field only.
ListMapping mappingOfRow(const SheetRow &row)
{
    std::vector<std::optional<HeadingMatch>> matches;
    for (const QString &cell : row.cells)
        matches.push_back(headingField(cell));
    ListMapping mapping;
    std::vector<bool> taken(matches.size(), false);
    // The exact pass runs over the whole row before the looser one. With "機器アドレス" in column 0 and
    // "デバイス" in column 2, the device field goes to column 2 and column 0 stays unmapped, though it
    // lies further left.
    for (const bool exact : { true, false }) {
        for (std::size_t column = 0; column < matches.size(); ++column) {
            const std::optional<HeadingMatch> &match = matches[column];
            if (!match || match->exact != exact || taken[column] || mapping.column(match->field) >= 0)
                continue;
            mapping.setColumn(match->field, int(column));
            taken[column] = true;
        }
    }
    return mapping;
}

int fieldCount(const ListMapping &mapping)
{
    return int(std::count_if(
        mapping.columns.begin(), mapping.columns.end(), [](int column) { return column >= 0; }));
}

// The sheets in the order a remembered mapping is looked for: its own sheet first.
std::vector<int> sheetOrder(const ListWorkbook &book, const QString &first)
{
    std::vector<int> order;
    for (int sheet = 0; sheet < int(book.sheets.size()); ++sheet)
        if (book.sheets[std::size_t(sheet)].name == first)
            order.push_back(sheet);
    for (int sheet = 0; sheet < int(book.sheets.size()); ++sheet)
        if (book.sheets[std::size_t(sheet)].name != first)
            order.push_back(sheet);
    return order;
}

} // namespace

QString listFieldName(ListField field)
{
    switch (field) {
    case ListField::Device:
        return QStringLiteral("デバイス");
    case ListField::Comment:
        return QStringLiteral("コメント");
    case ListField::Type:
        return QStringLiteral("種別");
    case ListField::Terminal:
        return QStringLiteral("端子");
    case ListField::Drawing:
        return QStringLiteral("図面");
    case ListField::Panel:
        break;
    }
    return QStringLiteral("盤");
}

std::optional<HeadingMatch> headingField(QStringView heading)
{
    const QString normalized = normalizedHeading(heading);
    // Blank cells end here, and so do cells of separators alone, such as "---".
    if (normalized.isEmpty())
        return std::nullopt;
    for (const FieldNames &names : fieldNames())
        if (std::find(names.names.begin(), names.names.end(), normalized) != names.names.end())
            return HeadingMatch { names.field, true };
    // The longest word held decides: "端子コメント" holds "端子" (2 characters) and "コメント" (4), so it is a
    // comment. The comparison is strict, so of equally long words the one earlier in fieldNames
    // wins: "端子図面" is a terminal.
    std::optional<HeadingMatch> best;
    qsizetype longest = 0;
    for (const FieldNames &names : fieldNames()) {
        for (const QString &word : names.words) {
            if (word.size() > longest && normalized.contains(word)) {
                best = HeadingMatch { names.field, false };
                longest = word.size();
            }
        }
    }
    return best;
}

std::optional<ListMapping> recognizeHeadings(const ListWorkbook &book)
{
    for (int sheet = 0; sheet < int(book.sheets.size()); ++sheet) {
        const std::vector<SheetRow> &rows = book.sheets[std::size_t(sheet)].rows;
        std::optional<ListMapping> best;
        for (int row = 0; row < int(rows.size()) && row < kHeadingSearchRows; ++row) {
            ListMapping mapping = mappingOfRow(rows[std::size_t(row)]);
            // A row without both device and comment is no candidate. A later row must name more
            // fields to replace the best so far, so the upper of two equal rows stays.
            if (!mapping.complete() || (best && fieldCount(mapping) <= fieldCount(*best)))
                continue;
            mapping.sheet = sheet;
            mapping.headingRow = row;
            best = mapping;
        }
        // The first sheet with a usable row ends the search, even if a later sheet would name more
        // fields.
        if (best)
            return best;
    }
    return std::nullopt;
}

QString headingsNotFoundMessage(const QString &fileName)
{
    return QStringLiteral("%1 に I/O リストの見出しが見つかりません。各シートの最初の %2 行に、"
                          "デバイスの列（デバイス、アドレス、番地）とコメントの列（コメント、信号名、名称）の"
                          "見出しがある行が必要です。")
        .arg(fileName)
        .arg(kHeadingSearchRows);
}

std::array<QString, kListFieldCount> mappedHeadings(const ListWorkbook &book, const ListMapping &mapping)
{
    std::array<QString, kListFieldCount> headings;
    // at throws std::out_of_range when the mapping names a sheet or row this book lacks.
    const Sheet &sheet = book.sheets.at(std::size_t(mapping.sheet));
    const SheetRow &heading = sheet.rows.at(std::size_t(mapping.headingRow));
    for (const ListField field : kListFields)
        headings[std::size_t(field)] = cellText(heading.cell(mapping.column(field)));
    return headings;
}

std::optional<ListMapping> recallMapping(
    const ListWorkbook &book, const QString &sheetName, const std::array<QString, kListFieldCount> &headings)
{
    std::array<QString, kListFieldCount> wanted;
    for (std::size_t field = 0; field < kListFieldCount; ++field)
        wanted[field] = normalizedHeading(headings[field]);
    // Without these two no mapping could be complete, so the search is spared.
    if (wanted[std::size_t(ListField::Device)].isEmpty() || wanted[std::size_t(ListField::Comment)].isEmpty())
        return std::nullopt;
    for (const int sheet : sheetOrder(book, sheetName)) {
        const std::vector<SheetRow> &rows = book.sheets[std::size_t(sheet)].rows;
        for (int row = 0; row < int(rows.size()) && row < kHeadingSearchRows; ++row) {
            QHash<QString, int> columnOf;
            const QStringList &cells = rows[std::size_t(row)].cells;
            // insert replaces an earlier entry, so going from right to left leaves the leftmost
            // column of a repeated heading: with "コメント" in columns 2 and 5, 5 is entered first and
            // 2 overwrites it. mappingOfRow prefers the leftmost as well.
            for (int column = int(cells.size()) - 1; column >= 0; --column)
                columnOf.insert(normalizedHeading(cells[column]), column);
            ListMapping mapping { sheet, row, {} };
            // Blank cells of the row stand in columnOf under the empty text. Without the isEmpty
            // test, a field that had no heading would be mapped to a blank column.
            for (std::size_t field = 0; field < kListFieldCount; ++field)
                mapping.columns[field] = wanted[field].isEmpty() ? -1 : columnOf.value(wanted[field], -1);
            // The first row holding both needed headings is taken; other remembered headings it
            // lacks are left at -1 and do not hold it back.
            if (mapping.complete())
                return mapping;
        }
    }
    return std::nullopt;
}

std::vector<ListRow> listRows(const ListWorkbook &book, const ListMapping &mapping)
{
    const std::vector<SheetRow> &rows = book.sheets.at(std::size_t(mapping.sheet)).rows;
    const auto fieldsOf = [&mapping](const SheetRow &row) {
        ListRow read { row.number, {} };
        for (const ListField field : kListFields)
            read.fields[std::size_t(field)] = cellText(row.cell(mapping.column(field)));
        QString &device = read.fields[std::size_t(ListField::Device)];
        // The device alone is folded to half width; comments and the other fields keep the width
        // they were typed in.
        device = device.normalized(QString::NormalizationForm_KC);
        return read;
    };
    // Read through the same lambda as the data rows, so a repeated heading compares equal, its
    // folded device text included.
    const ListRow heading = fieldsOf(rows.at(std::size_t(mapping.headingRow)));
    std::vector<ListRow> read;
    // The at above has thrown for a heading row past the end, so this subtraction cannot wrap.
    read.reserve(rows.size() - std::size_t(mapping.headingRow));
    for (std::size_t row = std::size_t(mapping.headingRow) + 1; row < rows.size(); ++row) {
        ListRow fields = fieldsOf(rows[row]);
        // Judged on mapped columns: a row with text elsewhere alone counts as empty.
        const bool empty = std::all_of(
            fields.fields.begin(), fields.fields.end(), [](const QString &text) { return text.isEmpty(); });
        // The comparison also covers mapped columns alone, so a repeated heading is dropped even
        // if an unmapped cell, such as a page number, differs.
        if (!empty && fields.fields != heading.fields)
            read.push_back(std::move(fields));
    }
    return read;
}

} // namespace orvanel
