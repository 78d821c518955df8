#include "history/PdfSheet.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>

namespace orvanel {

namespace {

constexpr int kResolution = 300;
constexpr double kTitleBandMm = 12;
// The signature boxes' height; the header block beside them may take more.
constexpr double kSignatureBlockMm = 48;
constexpr double kHeaderLineMm = 4.6;
constexpr double kHeaderLabelMm = 28;
constexpr double kFooterBandMm = 8;
constexpr double kRowMm = 5.2;
constexpr double kCaptionMm = 8;
// A note or a name that needs more lines than these is cut at the end of the last: no text
// a phone or the PC gives is that long, and a row stays within a page.
constexpr int kMaxWrappedLines = 30;
// Combining marks kept on one character: enough for any script, few enough that a stack of
// them cannot make a cell unprintable.
constexpr int kMaxCombiningMarks = 3;
// A TrueType font: Qt embeds its subset whole, and a text reader finds every digit in it.
constexpr char kFontFamily[] = "IPAexGothic";

// A table the sheet prints: its caption, column titles and widths, and rows.
struct PrintedTable {
    QString caption;
    QStringList titles;
    std::vector<double> widthsMm;
    std::vector<QStringList> rows;
    std::vector<bool> failed; // NG devices and suspects that stand, printed in red
    // Notes and who marked or dismissed: printed whole, on as many lines as they take.
    std::vector<int> wrappedColumns {};
    std::vector<double> heightsMm {}; // of each row, as measured for the page
};

bool isLineBreak(char32_t point)
{
    const QChar::Category category = QChar::category(point);
    return category == QChar::Separator_Line || category == QChar::Separator_Paragraph || point == u'\n'
        || point == u'\r' || point == u'\v' || point == u'\f' || point == 0x85;
}

bool isCombiningMark(char32_t point)
{
    const QChar::Category category = QChar::category(point);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// A cell's text as its row can hold it: a line or paragraph separator would begin a line
// outside the row, and becomes a blank; of a run of combining marks, a few are kept.
QString printable(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    int marks = 0;
    for (const char32_t point : text.toUcs4()) {
        if (isLineBreak(point)) {
            kept += u' ';
            marks = 0;
            continue;
        }
        marks = isCombiningMark(point) ? marks + 1 : 0;
        if (marks <= kMaxCombiningMarks)
            kept += QString::fromUcs4(&point, 1);
    }
    return kept;
}

// A page's share of a table.
struct PrintedPage {
    const PrintedTable *table;
    std::size_t firstRow;
    std::size_t rowCount;
    bool firstOfSheet;
    bool firstOfTable;
};

// A landscape A4 page's width inside its margins.
constexpr double kTableMm = 277;

// With an imported list's columns the others narrow and the comment takes what is left.
std::vector<double> deviceColumnWidths(const CheckSheet &sheet)
{
    if (!sheet.hasDetails())
        return { 17, 40, 33, 33, 14, 14, 40, 86 };
    std::vector<double> widths = sheet.columnWidths({ 17, 0, 29, 29, 11, 13, 30, 60 }, { 12, 16, 16, 18 });
    double others = 0;
    for (const double width : widths)
        others += width;
    widths[1] = kTableMm - others;
    return widths;
}

PrintedTable deviceTable(const CheckSheet &sheet)
{
    // The comment, and after the detail columns printed the suspects and the history.
    const int suspectColumn
        = 6 + int(std::count(sheet.detailColumns.begin(), sheet.detailColumns.end(), true));
    PrintedTable table { {}, sheet.printedTitles(), deviceColumnWidths(sheet), {}, {},
        { 1, suspectColumn, suspectColumn + 1 } };
    for (const CheckSheet::Row &row : sheet.rows) {
        table.rows.push_back(sheet.printedFields(row));
        table.failed.push_back(row.outcome == CheckResult::Failed);
    }
    return table;
}

PrintedTable openTable(const CheckSheet &sheet)
{
    PrintedTable table { QStringLiteral("未確認と NG のデバイス"),
        { QStringLiteral("デバイス"), QStringLiteral("コメント"), QStringLiteral("結果"),
            QStringLiteral("メモ"), QStringLiteral("記入者"), QStringLiteral("記入日時") },
        { 17, 96, 16, 84, 30, 34 }, {}, {}, { 3, 4 } };
    for (const CheckSheet::Row &row : sheet.rows) {
        if (row.outcome != CheckResult::Unchecked && row.outcome != CheckResult::OnHold
            && row.outcome != CheckResult::Failed && row.outcome != CheckResult::Recheck)
            continue;
        table.rows.push_back({ row.device, row.comment, row.result, row.note, row.markedBy, row.markedAt });
        table.failed.push_back(row.outcome == CheckResult::Failed);
    }
    if (table.rows.empty()) {
        table.rows.push_back({ QString(), QStringLiteral("なし") });
        table.failed.push_back(false);
    }
    return table;
}

PrintedTable changeTable(const CheckSheet &sheet)
{
    PrintedTable table { QStringLiteral("I/Oリストの変更（%1）").arg(sheet.changesSince),
        CheckSheet::changeColumnTitles(), { 14, 34, 40, 22, 17, 126, 24 }, {}, {}, { 5 } };
    for (const CheckSheet::ChangeRow &row : sheet.changes) {
        table.rows.push_back(CheckSheet::changeFields(row));
        table.failed.push_back(false);
    }
    if (table.rows.empty()) {
        table.rows.push_back(
            { QString(), QString(), QString(), QString(), QString(), QStringLiteral("なし") });
        table.failed.push_back(false);
    }
    return table;
}

PrintedTable suspectTable(const CheckSheet &sheet)
{
    PrintedTable table { QStringLiteral("配線の疑い"), CheckSheet::suspectColumnTitles(),
        { 34, 28, 90, 30, 34, 61 }, {}, {}, { 2, 3, 5 } };
    for (const CheckSheet::SuspectRow &row : sheet.suspects) {
        table.rows.push_back(CheckSheet::suspectFields(row));
        table.failed.push_back(row.dismissedAt.isEmpty());
    }
    if (table.rows.empty()) {
        table.rows.push_back({ QString(), QString(), QStringLiteral("なし") });
        table.failed.push_back(false);
    }
    return table;
}

PrintedTable outageTable(const CheckSheet &sheet)
{
    PrintedTable table { QStringLiteral("通信断と復帰"), CheckSheet::outageColumnTitles(),
        { 40, 40, 30, 167 }, {}, {}, { 3 } };
    for (const CheckSheet::OutageRow &row : sheet.outages) {
        table.rows.push_back(CheckSheet::outageFields(row));
        table.failed.push_back(false);
    }
    if (table.rows.empty()) {
        table.rows.push_back({ QString(), QString(), QString(), QStringLiteral("なし") });
        table.failed.push_back(false);
    }
    return table;
}

// The outputs switched from a phone; an overwritten one in red.
PrintedTable outputTable(const CheckSheet &sheet)
{
    PrintedTable table { QStringLiteral("スマホからの出力の確認"), CheckSheet::outputColumnTitles(),
        { 34, 17, 48, 28, 30, 60, 60 }, {}, {}, { 2, 5, 6 } };
    for (const CheckSheet::OutputRow &row : sheet.outputs) {
        table.rows.push_back(CheckSheet::outputFields(row));
        table.failed.push_back(row.overridden);
    }
    return table;
}

class SheetPainter {
public:
    SheetPainter(QPagedPaintDevice &device, QPainter &painter, const CheckSheet &sheet)
        : device_(device)
        , painter_(painter)
        , sheet_(sheet)
        , dotsPerMm_(device.logicalDpiX() / 25.4)
        , page_(device.pageLayout().paintRectPixels(device.logicalDpiX()))
    {
    }

    // Each row as high as its longest note or name needs, at the font of the rows.
    void measure(PrintedTable &table)
    {
        setFont(8);
        const double lineMm = QFontMetricsF(painter_.font(), painter_.device()).lineSpacing() / dotsPerMm_;
        table.heightsMm.clear();
        for (const QStringList &cells : table.rows) {
            double height = kRowMm;
            for (const int column : table.wrappedColumns)
                height = std::max(height,
                    lines(table.widthsMm[std::size_t(column)], cells.value(column)) * lineMm + kRowMm
                        - lineMm);
            table.heightsMm.push_back(height);
        }
    }

    // The header block's values whole, beside the signature boxes.
    void measureHeader()
    {
        setFont(8.5);
        const double lineMm = QFontMetricsF(painter_.font(), painter_.device()).lineSpacing() / dotsPerMm_;
        headerHeightsMm_.clear();
        double total = 0;
        for (const auto &[label, value] : sheet_.headerBlock()) {
            headerHeightsMm_.push_back(lines(headerValueMm(), value) * lineMm + kHeaderLineMm - lineMm);
            total += headerHeightsMm_.back();
        }
        firstPageBlockMm_ = std::max(kSignatureBlockMm, total + 4);
    }

    std::vector<PrintedPage> plan(const std::vector<const PrintedTable *> &tables) const
    {
        std::vector<PrintedPage> pages;
        for (const PrintedTable *table : tables) {
            std::size_t row = 0;
            do {
                const bool firstOfSheet = pages.empty();
                const bool firstOfTable = row == 0;
                double room = heightMm() - kTitleBandMm - kFooterBandMm - kRowMm;
                room -= firstOfSheet ? firstPageBlockMm_ : 0;
                room -= firstOfTable && !table->caption.isEmpty() ? kCaptionMm : 0;
                std::size_t count = 0;
                for (double used = 0; row + count < table->rows.size(); ++count) {
                    used += table->heightsMm[row + count];
                    if (count > 0 && used > room)
                        break;
                }
                pages.push_back({ table, row, count, firstOfSheet, firstOfTable });
                row += count;
            } while (row < table->rows.size());
        }
        return pages;
    }

    void paint(const std::vector<PrintedPage> &pages)
    {
        for (std::size_t number = 0; number < pages.size(); ++number) {
            if (number > 0)
                device_.newPage();
            const PrintedPage &page = pages[number];
            paintFrame(int(number) + 1, int(pages.size()));
            double top = kTitleBandMm;
            if (page.firstOfSheet) {
                paintHeaderBlock(top);
                paintSignatureBoxes(top);
                top += firstPageBlockMm_;
            }
            if (page.firstOfTable && !page.table->caption.isEmpty()) {
                setFont(11, true);
                text(QRectF(0, top, widthMm(), kCaptionMm), page.table->caption,
                    Qt::AlignLeft | Qt::AlignVCenter);
                top += kCaptionMm;
            }
            paintRows(page, top);
        }
    }

private:
    double widthMm() const { return page_.width() / dotsPerMm_; }
    double heightMm() const { return page_.height() / dotsPerMm_; }
    QRectF area(const QRectF &mm) const
    {
        return { mm.x() * dotsPerMm_, mm.y() * dotsPerMm_, mm.width() * dotsPerMm_,
            mm.height() * dotsPerMm_ };
    }
    void setFont(double points, bool bold = false)
    {
        QFont font(QString::fromLatin1(kFontFamily));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(points);
        font.setBold(bold);
        painter_.setFont(font);
    }
    QRectF textArea(const QRectF &mm) const { return area(mm).adjusted(dotsPerMm_, 0, -dotsPerMm_, 0); }
    void text(const QRectF &mm, const QString &value, Qt::Alignment alignment)
    {
        const QRectF rect = textArea(mm);
        painter_.drawText(rect, int(alignment) | Qt::TextSingleLine,
            painter_.fontMetrics().elidedText(printable(value), Qt::ElideRight, int(rect.width())));
    }
    double headerValueMm() const { return widthMm() - kHeaderLabelMm - 100; }
    // Lines of a cell the width given the text takes, up to kMaxWrappedLines.
    int lines(double widthMm, const QString &value) const
    {
        const QFontMetricsF metrics(painter_.font(), painter_.device());
        const double width = textArea(QRectF(0, 0, widthMm, kRowMm)).width();
        const QRectF needed
            = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWrapAnywhere, printable(value));
        return std::clamp(int(std::lround(needed.height() / metrics.lineSpacing())), 1, kMaxWrappedLines);
    }
    // A text whole, wrapped where the cell ends; cut only beyond kMaxWrappedLines.
    void wrappedText(const QRectF &mm, const QString &value, Qt::Alignment alignment = Qt::AlignVCenter)
    {
        const QRectF rect = textArea(mm);
        QString shown = printable(value);
        const QFontMetricsF metrics(painter_.font(), painter_.device());
        const double most = rect.width() * kMaxWrappedLines - metrics.maxWidth();
        if (metrics.horizontalAdvance(shown) > most)
            shown = metrics.elidedText(shown, Qt::ElideRight, most);
        painter_.drawText(rect, Qt::AlignLeft | alignment | Qt::TextWrapAnywhere, shown);
    }
    void box(const QRectF &mm, const QColor &fill = Qt::transparent)
    {
        painter_.fillRect(area(mm), fill);
        painter_.drawRect(area(mm));
    }
    void line(double x1, double y1, double x2, double y2)
    {
        painter_.drawLine(QPointF(x1, y1) * dotsPerMm_, QPointF(x2, y2) * dotsPerMm_);
    }

    void paintFrame(int number, int count)
    {
        setFont(14, true);
        text(QRectF(0, 0, widthMm(), kTitleBandMm - 3), QStringLiteral("I/Oチェックシート"),
            Qt::AlignLeft | Qt::AlignVCenter);
        setFont(9);
        text(QRectF(0, 0, widthMm(), kTitleBandMm - 3),
            QStringLiteral("報告書番号 %1").arg(sheet_.reportNumber), Qt::AlignRight | Qt::AlignVCenter);
        const double footer = heightMm() - kFooterBandMm;
        text(QRectF(0, footer, widthMm(), kFooterBandMm), QStringLiteral("%1 / %2").arg(number).arg(count),
            Qt::AlignHCenter | Qt::AlignBottom);
        setFont(6);
        text(QRectF(0, footer, widthMm(), kFooterBandMm),
            QStringLiteral("SHA-256 %1").arg(sheet_.fingerprint.left(16)), Qt::AlignRight | Qt::AlignBottom);
    }

    void paintHeaderBlock(double top)
    {
        setFont(8.5);
        double y = top;
        std::size_t line = 0;
        for (const auto &[label, value] : sheet_.headerBlock()) {
            const double height = headerHeightsMm_[line++];
            text(QRectF(0, y, kHeaderLabelMm, kHeaderLineMm), label, Qt::AlignLeft | Qt::AlignVCenter);
            wrappedText(QRectF(kHeaderLabelMm, y, headerValueMm(), height), value, Qt::AlignTop);
            y += height;
        }
    }

    // Three boxes at the right: the role, the name where typed, room to sign, and the date.
    void paintSignatureBoxes(double top)
    {
        const std::pair<QString, QString> roles[] { { QStringLiteral("確認者"), sheet_.inspector },
            { QStringLiteral("立会者"), sheet_.header.witness },
            { QStringLiteral("承認者"), sheet_.header.approver } };
        const double width = 32;
        const double height = kSignatureBlockMm - 6;
        double x = widthMm() - width * double(std::size(roles));
        for (const auto &[role, name] : roles) {
            setFont(8.5);
            box(QRectF(x, top, width, height));
            line(x, top + 6, x + width, top + 6);
            line(x, top + height - 7, x + width, top + height - 7);
            text(QRectF(x, top, width, 6), role, Qt::AlignCenter);
            text(QRectF(x, top + height - 7, width, 7), QStringLiteral("日付　　 /　 /"),
                Qt::AlignLeft | Qt::AlignVCenter);
            setFont(7);
            wrappedText(QRectF(x, top + 6, width, 10), name, Qt::AlignTop);
            x += width;
        }
    }

    void paintRows(const PrintedPage &page, double top)
    {
        const PrintedTable &table = *page.table;
        setFont(8, true);
        paintRow(table, table.titles, top, kRowMm, QColor(0xD9, 0xE1, 0xF2), false);
        top += kRowMm;
        setFont(8);
        for (std::size_t row = page.firstRow; row < page.firstRow + page.rowCount; ++row) {
            painter_.setPen(table.failed[row] ? QColor(0xC0, 0, 0) : QColor(Qt::black));
            paintRow(table, table.rows[row], top, table.heightsMm[row], Qt::transparent, true);
            top += table.heightsMm[row];
        }
        painter_.setPen(Qt::black);
    }

    void paintRow(const PrintedTable &table, const QStringList &cells, double top, double height,
        const QColor &fill, bool wrap)
    {
        const QPen textPen = painter_.pen();
        double x = 0;
        for (std::size_t column = 0; column < table.widthsMm.size(); ++column) {
            const QRectF cell(x, top, table.widthsMm[column], height);
            painter_.setPen(QPen(Qt::black, 0.2 * dotsPerMm_));
            box(cell, fill);
            painter_.setPen(textPen);
            if (wrap
                && std::find(table.wrappedColumns.begin(), table.wrappedColumns.end(), int(column))
                    != table.wrappedColumns.end())
                wrappedText(cell, cells.value(qsizetype(column)));
            else
                text(cell, cells.value(qsizetype(column)), Qt::AlignLeft | Qt::AlignVCenter);
            x += table.widthsMm[column];
        }
    }

    QPagedPaintDevice &device_;
    QPainter &painter_;
    const CheckSheet &sheet_;
    double dotsPerMm_;
    QRect page_;
    std::vector<double> headerHeightsMm_;
    double firstPageBlockMm_ = kSignatureBlockMm;
};

// Qt's PDF writer maps each glyph to the lowest code point that shows it, and Japanese fonts
// give the Kangxi radicals (U+2F00...) the glyphs of the ideographs, so that a reader copying
// or searching the sheet would get "⽴会者" for "立会者". The code points in the PDF's
// ToUnicode maps are put right in place: four hex digits for four, so no offset moves.
void mapGlyphsToIdeographs(QByteArray &pdf)
{
    static const QRegularExpression code(QStringLiteral("<(2[EF][0-9A-F]{2})>"));
    qsizetype at = 0;
    while ((at = pdf.indexOf("begincmap", at)) >= 0) {
        const qsizetype end = pdf.indexOf("endcmap", at);
        if (end < 0)
            return;
        const QString map = QString::fromLatin1(pdf.sliced(at, end - at));
        for (QRegularExpressionMatchIterator found = code.globalMatch(map); found.hasNext();) {
            const QRegularExpressionMatch match = found.next();
            const QString radical(QChar(char16_t(match.captured(1).toUShort(nullptr, 16))));
            const QString ideograph = radical.normalized(QString::NormalizationForm_KC);
            if (ideograph.size() == 1 && ideograph != radical)
                pdf.replace(at + match.capturedStart(1), 4,
                    QByteArray::number(ideograph.front().unicode(), 16).toUpper().rightJustified(4, '0'));
        }
        at = end;
    }
}

} // namespace

QPageLayout sheetPageLayout()
{
    return { QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
        QPageLayout::Millimeter };
}

bool paintCheckSheet(QPagedPaintDevice &device, const CheckSheet &sheet)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    PrintedTable devices = deviceTable(sheet);
    PrintedTable open = openTable(sheet);
    PrintedTable changes = changeTable(sheet);
    PrintedTable suspects = suspectTable(sheet);
    PrintedTable outages = outageTable(sheet);
    PrintedTable outputs = outputTable(sheet);
    SheetPainter sheetPainter(device, painter, sheet);
    sheetPainter.measureHeader();
    std::vector<PrintedTable *> tables { &devices, &open, &changes, &suspects, &outages };
    // A check without outputs switched from a phone prints as it did before.
    if (!outputs.rows.empty())
        tables.push_back(&outputs);
    for (PrintedTable *table : tables)
        sheetPainter.measure(*table);
    sheetPainter.paint(sheetPainter.plan({ tables.begin(), tables.end() }));
    return painter.end();
}

QString writePdf(const QString &fileName, const CheckSheet &sheet)
{
    {
        QPdfWriter writer(fileName);
        writer.setResolution(kResolution);
        writer.setPageLayout(sheetPageLayout());
        writer.setTitle(QStringLiteral("I/Oチェックシート %1").arg(sheet.reportNumber));
        writer.setCreator(QStringLiteral("Orvanel"));
        if (!paintCheckSheet(writer, sheet))
            return QStringLiteral("PDF を作成できません。");
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    QByteArray pdf = file.readAll();
    mapGlyphsToIdeographs(pdf);
    if (pdf.isEmpty() || !file.seek(0) || file.write(pdf) != pdf.size() || !file.flush())
        return QStringLiteral("PDF を書き込めません。 %1").arg(file.errorString());
    return {};
}

} // namespace orvanel
