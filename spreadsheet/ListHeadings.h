#pragma once

#include "spreadsheet/Sheet.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace orvanel {

// The columns an I/O list's rows are read from. Device and comment go to the comment
// table; the others belong to the check.
enum class ListField { Device, Comment, Type, Terminal, Drawing, Panel };
inline constexpr std::size_t kListFieldCount = 6;
inline constexpr std::array<ListField, kListFieldCount> kListFields { ListField::Device, ListField::Comment,
    ListField::Type, ListField::Terminal, ListField::Drawing, ListField::Panel };

// "デバイス", "コメント", "種別", "端子", "図面", "盤".
QString listFieldName(ListField field);

// Where a list's fields are: the sheet, its heading row (an index into the sheet's rows)
// and each field's column (0 is A; -1 for none). Data rows are those below the heading.
struct ListMapping {
    int sheet = 0;
    int headingRow = 0;
    std::array<int, kListFieldCount> columns { -1, -1, -1, -1, -1, -1 };

    int column(ListField field) const { return columns[std::size_t(field)]; }
    void setColumn(ListField field, int column) { columns[std::size_t(field)] = column; }
    // A list needs its devices and their comments.
    bool complete() const { return column(ListField::Device) >= 0 && column(ListField::Comment) >= 0; }
    bool operator==(const ListMapping &) const = default;
};

// Headings are looked for in the first rows of each sheet.
inline constexpr int kHeadingSearchRows = 50;

// The field a column's heading names, as engineers head them (デバイス, アドレス, 番地;
// コメント, 信号名, 名称; 種別, 入出力, I/O; 端子, 端子番号; 図面, 図番, ページ; 盤, 盤名),
// in full or half width, with blanks or separators; exact is whether the heading is one of
// the names, not only holding one. Nothing for another heading.
struct HeadingMatch {
    ListField field;
    bool exact;
    bool operator==(const HeadingMatch &) const = default;
};
std::optional<HeadingMatch> headingField(QStringView heading);

// The mapping of the first sheet whose first rows hold a heading row: the row that names
// the most fields, a device and a comment among them. Nothing when no sheet has one.
std::optional<ListMapping> recognizeHeadings(const ListWorkbook &book);
// The message for a list without one.
QString headingsNotFoundMessage(const QString &fileName);

// The headings of the mapped columns, in the fields' order (empty for a field without
// one): the mapping as it is remembered for the list's next revision.
std::array<QString, kListFieldCount> mappedHeadings(const ListWorkbook &book, const ListMapping &mapping);
// A remembered mapping found again in a book: the first sheet (the remembered one first)
// whose first rows hold a row with the remembered device and comment headings; each field
// at the column of its remembered heading, or none when it has no heading. Nothing when no
// row holds them.
std::optional<ListMapping> recallMapping(
    const ListWorkbook &book, const QString &sheetName, const std::array<QString, kListFieldCount> &headings);

// One data row of a list, its texts trimmed and line breaks within a cell made blanks.
struct ListRow {
    int sheetRow = 0; // the row's number in the sheet
    std::array<QString, kListFieldCount> fields;
    const QString &field(ListField field) const { return fields[std::size_t(field)]; }
    bool operator==(const ListRow &) const = default;
};
// The rows below the heading that hold text in a mapped column, but those that repeat the
// heading row (a list printed page by page). A device is read in half width ("Ｘ１０Ｆ" as
// "X10F").
std::vector<ListRow> listRows(const ListWorkbook &book, const ListMapping &mapping);

} // namespace orvanel
