/*
 * Writes a check sheet as an Excel workbook through libxlsxwriter. The entry function opens the
 * workbook, sets its properties and lets one function per worksheet add and fill its sheet, then
 * closes the workbook, which produces the file. In constant memory mode a row is flushed once a
 * later one begins, so each sheet must be filled from top to bottom. Failures come back as a text,
 * and a worksheet that can't be added gets there by an exception.
 */
#include "history/WorkbookSheet.h"

#include <QFile>
#include <stdexcept>
#include <xlsxwriter.h>

namespace orvanel {

namespace {

constexpr std::uint8_t kPaperA4 = 9;

// The workbook as it is written; closing it writes the file.
class Workbook {
public:
    // When creation fails, the workbook and all formats stay null, so opened() must be checked
    // before anything else is called. The formats belong to the workbook and are freed with it.
    explicit Workbook(const QString &fileName)
    {
        lxw_workbook_options options {};
        // Rows go to the file as they are written, so a long edge list takes little memory.
        options.constant_memory = LXW_TRUE;
        // Allows a file beyond the 4 GB limit of the plain zip format.
        options.use_zip64 = LXW_TRUE;
        workbook_ = workbook_new_opt(QFile::encodeName(fileName).constData(), &options);
        if (workbook_ == nullptr)
            return;
        text_ = workbook_add_format(workbook_);
        // "@" is Excel's text format, so a value edited later in Excel also stays a text.
        format_set_num_format(text_, "@");
        title_ = workbook_add_format(workbook_);
        format_set_num_format(title_, "@");
        format_set_bold(title_);
        format_set_font_size(title_, 14);
        label_ = workbook_add_format(workbook_);
        format_set_num_format(label_, "@");
        format_set_bold(label_);
        header_ = workbook_add_format(workbook_);
        format_set_num_format(header_, "@");
        format_set_bold(header_);
        format_set_bg_color(header_, 0xD9E1F2);
        format_set_border(header_, LXW_BORDER_THIN);
    }
    ~Workbook()
    {
        // Reached with an open workbook when an exception skipped close(). Closing also frees the
        // library's memory; its error is dropped here.
        if (workbook_ != nullptr)
            workbook_close(workbook_);
    }
    // A copy would close and free the same workbook a second time.
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    bool opened() const { return workbook_ != nullptr; }

    lxw_worksheet *addSheet(const QString &name, const std::vector<double> &widths)
    {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook_, name.toUtf8().constData());
        // The library returns null for a name it rejects, such as one longer than 31 characters,
        // one with a forbidden character or one already used. The exception ends the writing, and
        // writeWorkbook returns its text.
        if (sheet == nullptr)
            throw std::invalid_argument("worksheet name");
        for (std::size_t column = 0; column < widths.size(); ++column)
            worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), widths[column], nullptr);
        worksheet_set_paper(sheet, kPaperA4);
        worksheet_set_landscape(sheet);
        // One page wide and, by the 0, as many pages high as the rows need.
        worksheet_fit_to_pages(sheet, 1, 0);
        // &C centres the footer, &P is the page number and &N the number of pages.
        worksheet_set_footer(sheet, "&Cページ &P / &N");
        return sheet;
    }

    // The table's header row: frozen, filtered, printed on every page.
    void headerRow(lxw_worksheet *sheet, lxw_row_t row, const QStringList &titles, lxw_row_t lastRow)
    {
        write(sheet, row, titles, header_);
        worksheet_freeze_panes(sheet, row + 1, 0);
        // The filter spans the header and its rows, and just the header when there are none. The
        // titles must not be empty, since the last column is their count less one and the column
        // type is unsigned.
        worksheet_autofilter(sheet, row, 0, std::max(lastRow, row), lxw_col_t(titles.size() - 1));
        worksheet_repeat_rows(sheet, row, row);
    }

    void write(lxw_worksheet *sheet, lxw_row_t row, const QStringList &texts, lxw_format *format = nullptr)
    {
        lxw_col_t column = 0;
        // The column advances for an empty text too, so the later texts stay under their titles.
        for (const QString &text : texts)
            cell(sheet, row, column++, text, format);
    }

    // Always a string cell: libxlsxwriter never reads a string as a formula.
    void cell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const QString &text,
        lxw_format *format = nullptr)
    {
        // An empty text writes no cell at all. A null format falls back to the plain text format,
        // so no cell is left with Excel's general format.
        if (!text.isEmpty())
            worksheet_write_string(sheet, row, column, text.toUtf8().constData(), format ? format : text_);
    }

    void properties(const CheckSheet &sheet)
    {
        // The properties hold bare pointers into these two arrays, so both must live until
        // workbook_set_properties has copied the texts. The casts are needed because the library's
        // fields are not const.
        const QByteArray title = QStringLiteral("I/Oチェックシート %1").arg(sheet.reportNumber).toUtf8();
        const QByteArray author = sheet.inspector.toUtf8();
        lxw_doc_properties properties {};
        properties.title = const_cast<char *>(title.constData());
        properties.author = const_cast<char *>(author.constData());
        workbook_set_properties(workbook_, &properties);
    }

    lxw_error close()
    {
        const lxw_error error = workbook_close(workbook_);
        // workbook_close frees the workbook even when it reports an error. The null keeps the
        // destructor from closing it again; the formats are gone as well, so nothing may be
        // written afterwards.
        workbook_ = nullptr;
        return error;
    }

    lxw_format *title_ = nullptr;
    lxw_format *label_ = nullptr;

private:
    lxw_workbook *workbook_ = nullptr;
    lxw_format *text_ = nullptr;
    lxw_format *header_ = nullptr;
};

void writeDevices(Workbook &book, const CheckSheet &sheet)
{
    lxw_worksheet *devices = book.addSheet(QStringLiteral("I／Oチェック"),
        sheet.columnWidths({ 10, 40, 20, 20, 9, 9, 30, 14, 20, 40, 14, 60 }, { 8, 12, 12, 14 }));
    book.cell(devices, 0, 0, QStringLiteral("I/Oチェックシート"), book.title_);
    lxw_row_t row = 1;
    for (const auto &[label, value] : sheet.headerBlock()) {
        book.cell(devices, row, 0, label, book.label_);
        // The row advances only here, because label and value share it.
        book.cell(devices, row++, 1, value);
    }
    // Leaves one blank row between the header block and the table. With five header lines in rows
    // 1 to 5, row is 6, the titles go to row 7 and the devices start at row 8; 20 devices end at
    // row 27, the last row passed to the filter.
    const lxw_row_t header = row + 1;
    book.headerRow(devices, header, sheet.columnTitles(), header + lxw_row_t(sheet.rows.size()));
    row = header + 1;
    for (const CheckSheet::Row &device : sheet.rows)
        book.write(devices, row++, sheet.fields(device));
}

void writeChanges(Workbook &book, const CheckSheet &sheet)
{
    lxw_worksheet *changes = book.addSheet(QStringLiteral("I／Oリストの変更"), { 8, 20, 24, 12, 10, 50, 10 });
    book.cell(changes, 0, 0,
        QStringLiteral("I/Oリストの変更 %1 件（%2）").arg(sheet.changes.size()).arg(sheet.changesSince),
        book.label_);
    // Rows count from 0: the summary is in row 0, the titles in row 1 and the data from row 2.
    // Three changes therefore end at row 1 + 3 = 4. The sheets below use the same layout.
    book.headerRow(changes, 1, CheckSheet::changeColumnTitles(), 1 + lxw_row_t(sheet.changes.size()));
    lxw_row_t row = 2;
    for (const CheckSheet::ChangeRow &change : sheet.changes)
        book.write(changes, row++, CheckSheet::changeFields(change));
}

void writeEdges(Workbook &book, const CheckSheet &sheet)
{
    lxw_worksheet *edges = book.addSheet(QStringLiteral("変化の記録"), { 20, 10, 6, 40 });
    book.cell(edges, 0, 0, sheet.edgesNote(), book.label_);
    book.headerRow(edges, 1, CheckSheet::edgeColumnTitles(), 1 + lxw_row_t(sheet.edges.size()));
    lxw_row_t row = 2;
    // The fields are listed by hand here, so their order must match edgeColumnTitles().
    for (const CheckSheet::EdgeRow &edge : sheet.edges)
        book.write(edges, row++, { edge.time, edge.device, edge.change, edge.comment });
}

void writeSuspects(Workbook &book, const CheckSheet &sheet)
{
    lxw_worksheet *suspects = book.addSheet(QStringLiteral("配線の疑い"), { 20, 14, 50, 14, 20 });
    book.cell(suspects, 0, 0, QStringLiteral("配線の疑い %1 件").arg(sheet.suspects.size()), book.label_);
    book.headerRow(suspects, 1, CheckSheet::suspectColumnTitles(), 1 + lxw_row_t(sheet.suspects.size()));
    lxw_row_t row = 2;
    for (const CheckSheet::SuspectRow &suspect : sheet.suspects)
        book.write(suspects, row++, CheckSheet::suspectFields(suspect));
}

void writeOutages(Workbook &book, const CheckSheet &sheet)
{
    lxw_worksheet *outages = book.addSheet(QStringLiteral("通信断"), { 20, 20, 14, 60 });
    book.cell(outages, 0, 0, QStringLiteral("通信断 %1").arg(sheet.outagesSummary), book.label_);
    book.headerRow(outages, 1, CheckSheet::outageColumnTitles(), 1 + lxw_row_t(sheet.outages.size()));
    lxw_row_t row = 2;
    for (const CheckSheet::OutageRow &outage : sheet.outages)
        book.write(outages, row++, CheckSheet::outageFields(outage));
}

// Only a check whose outputs were switched from a phone has the sheet.
void writeOutputs(Workbook &book, const CheckSheet &sheet)
{
    // Returns before addSheet, since adding the sheet would already put it into the workbook.
    if (sheet.outputs.empty())
        return;
    lxw_worksheet *outputs = book.addSheet(QStringLiteral("出力の確認"), { 20, 10, 30, 16, 16, 36, 40 });
    book.cell(
        outputs, 0, 0, QStringLiteral("スマホからの出力の操作 %1 件").arg(sheet.outputs.size()), book.label_);
    book.headerRow(outputs, 1, CheckSheet::outputColumnTitles(), 1 + lxw_row_t(sheet.outputs.size()));
    lxw_row_t row = 2;
    for (const CheckSheet::OutputRow &output : sheet.outputs)
        book.write(outputs, row++, CheckSheet::outputFields(output));
}

} // namespace

QString writeWorkbook(const QString &fileName, const CheckSheet &sheet)
{
    Workbook book(fileName);
    // Must come before the first use, as properties() and the sheets pass the workbook to the
    // library unchecked.
    if (!book.opened())
        return QStringLiteral("ブックを作成できません。");
    book.properties(sheet);
    try {
        // The order of these calls is the order of the tabs in Excel.
        writeDevices(book, sheet);
        writeEdges(book, sheet);
        writeSuspects(book, sheet);
        writeChanges(book, sheet);
        writeOutages(book, sheet);
        writeOutputs(book, sheet);
    } catch (const std::invalid_argument &error) {
        // Leaving here skips close(), so the destructor closes the workbook.
        return QString::fromUtf8(error.what());
    }
    // Closed explicitly, because the file is assembled now and errors such as a failed write show
    // up only here; the destructor could not return them.
    const lxw_error error = book.close();
    return error == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(error));
}

} // namespace orvanel
