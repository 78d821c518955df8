/*
 * Asks the two questions of a list import in modal dialogs, each built on the stack and run until
 * the user answers. The first lets the user settle sheet, heading row and columns: a form object
 * keeps its own copy of the proposed mapping, and every choice writes to that copy and refills the
 * controls that depend on it, down to the preview. The second lists the differences of a revised
 * list and returns a plain yes or no. Neither changes the workbook or the list; the caller gets
 * only the answer.
 */
#include "ui/ImportDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace orvanel {

namespace {

constexpr int kPreviewRows = 20;
constexpr int kShownCharacters = 40; // of a heading row or a cell in a list

QString shortened(const QString &text)
{
    // A text of exactly 40 characters stays whole; one of 41 becomes its first 40 and "…".
    return text.size() > kShownCharacters ? text.left(kShownCharacters) + u'…' : text;
}

// "A", "B", … "AA".
QString columnName(int column)
{
    QString name;
    // There is no zero digit, hence the "- 1" in each step: column 25 counts as 26 and gives "Z",
    // while 26 counts as 27, gives "A", carries 1 and gives another "A".
    for (++column; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

QLabel *plainLabel(const QString &text)
{
    auto *label = new QLabel(text);
    // A QLabel guesses the format by default, so a file name that looks like markup would be
    // rendered instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QTableWidget *table(const QStringList &titles)
{
    auto *view = new QTableWidget(0, int(titles.size()));
    view->setHorizontalHeaderLabels(titles);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

void addRow(QTableWidget *view, const QStringList &texts)
{
    // Read before the insertion, the count is the index of the new last row.
    const int row = view->rowCount();
    view->insertRow(row);
    for (int column = 0; column < int(texts.size()); ++column)
        view->setItem(row, column, new QTableWidgetItem(shortened(texts[column])));
}

// The mapping dialog's state and controls: each choice fills the ones after it.
class MappingForm {
public:
    MappingForm(
        QDialog &dialog, const QString &fileName, const ListWorkbook &book, const ListMapping &proposed)
        : book_(book)
        , mapping_(proposed)
    {
        dialog.setWindowTitle(QStringLiteral("I/Oリストの読み込み"));
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(
            plainLabel(QStringLiteral("%1 から読み込む列を確かめてください。デバイスとコメントは"
                                      "コメント表に、ほかの列はチェックに入ります。")
                           .arg(fileName)));
        auto *form = new QFormLayout;
        sheet_ = new QComboBox;
        sheet_->setObjectName(QStringLiteral("sheetList"));
        for (const Sheet &sheet : book.sheets)
            sheet_->addItem(sheet.name);
        form->addRow(QStringLiteral("シート"), sheet_);
        heading_ = new QComboBox;
        heading_->setObjectName(QStringLiteral("headingRowList"));
        form->addRow(QStringLiteral("見出しの行"), heading_);
        for (const ListField field : kListFields) {
            auto *column = new QComboBox;
            column->setObjectName(QStringLiteral("columnList%1").arg(int(field)));
            // The boxes are later looked up by the field's numeric value, so kListFields has to
            // run in the order of those values, starting at 0.
            columns_.push_back(column);
            form->addRow(listFieldName(field), column);
        }
        layout->addLayout(form);
        preview_ = table({});
        preview_->setObjectName(QStringLiteral("preview"));
        preview_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        layout->addWidget(preview_, 1);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
        ok_ = buttons->addButton(QStringLiteral("読み込む"), QDialogButtonBox::AcceptRole);
        ok_->setObjectName(QStringLiteral("importButton"));
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        dialog.resize(760, 560);

        // Set before the handler below is connected: that handler resets the mapping, which would
        // throw away the proposed heading row and columns.
        sheet_->setCurrentIndex(mapping_.sheet);
        fillHeadingRows();
        QObject::connect(sheet_, &QComboBox::currentIndexChanged, [this](int sheet) {
            // Heading row and columns chosen for the former sheet say nothing about this one, so
            // the choice starts again at its first row.
            mapping_ = { sheet, 0, {} };
            fillHeadingRows();
        });
        QObject::connect(heading_, &QComboBox::currentIndexChanged, [this](int row) {
            // A combo box reports -1 when nothing is selected; the index into the rows must not go
            // below 0.
            mapping_.headingRow = std::max(row, 0);
            fillColumns();
        });
        for (const ListField field : kListFields)
            QObject::connect(
                columns_[std::size_t(field)], &QComboBox::currentIndexChanged, [this, field](int item) {
                    // Item 0 is "（なし）", so items run one ahead of columns: item 3 is column 2
                    // ("C"), and item 0 gives -1, no column.
                    mapping_.setColumn(field, item - 1);
                    showPreview();
                });
    }

    const ListMapping &mapping() const { return mapping_; }

private:
    // Needs a workbook with at least one sheet and an index within it; nothing is checked here.
    const Sheet &sheet() const { return book_.sheets[std::size_t(mapping_.sheet)]; }

    void fillHeadingRows()
    {
        // Clearing and filling the box moves its current index. Unblocked, that would run the
        // handler and set the heading row to 0 before it is selected below.
        const QSignalBlocker blocked(heading_);
        heading_->clear();
        const std::vector<SheetRow> &rows = sheet().rows;
        // The item's position is the index into the rows, while its text shows the number the row
        // itself carries; the two may differ.
        for (std::size_t row = 0; row < rows.size() && row < std::size_t(kHeadingSearchRows); ++row)
            heading_->addItem(QStringLiteral("%1 行目: %2")
                                  .arg(rows[row].number)
                                  .arg(shortened(rows[row].cells.join(u", "))));
        // An empty sheet has no items, which gives -1, no selection.
        heading_->setCurrentIndex(std::min(mapping_.headingRow, heading_->count() - 1));
        fillColumns();
    }

    void fillColumns()
    {
        const QStringList headings
            = sheet().rows.empty() ? QStringList() : sheet().rows[std::size_t(mapping_.headingRow)].cells;
        for (const ListField field : kListFields) {
            QComboBox *list = columns_[std::size_t(field)];
            // Without the block, refilling would store "no column" in the mapping before the
            // chosen column is read below.
            const QSignalBlocker blocked(list);
            list->clear();
            list->addItem(QStringLiteral("（なし）"));
            for (int column = 0; column < int(headings.size()); ++column)
                list->addItem(QStringLiteral("%1: %2").arg(columnName(column), shortened(headings[column])));
            const int chosen = mapping_.column(field);
            // A choice survives a change of heading row as long as the new row is wide enough:
            // with 4 cells, column 2 stays and selects item 3, but column 5 becomes -1 and selects
            // "（なし）".
            mapping_.setColumn(field, chosen < int(headings.size()) ? chosen : -1);
            list->setCurrentIndex(mapping_.column(field) + 1);
        }
        showPreview();
    }

    void showPreview()
    {
        QStringList titles;
        for (const ListField field : kListFields)
            titles << listFieldName(field);
        // This removes the header texts as well, so the titles are set anew each time.
        preview_->clear();
        preview_->setRowCount(0);
        preview_->setColumnCount(int(titles.size()));
        preview_->setHorizontalHeaderLabels(titles);
        // The section must exist before its mode can be set, hence after the column count. The
        // other columns keep fitting their contents.
        preview_->horizontalHeader()->setSectionResizeMode(int(ListField::Comment), QHeaderView::Stretch);
        if (!sheet().rows.empty()) {
            const std::vector<ListRow> rows = listRows(book_, mapping_);
            for (std::size_t row = 0; row < rows.size() && row < std::size_t(kPreviewRows); ++row)
                addRow(preview_, QStringList(rows[row].fields.begin(), rows[row].fields.end()));
        }
        // Follows every change, since each refill and each column choice ends here.
        ok_->setEnabled(mapping_.complete());
    }

    // Only referred to, so the workbook must outlive the form.
    const ListWorkbook &book_;
    ListMapping mapping_;
    QComboBox *sheet_;
    QComboBox *heading_;
    std::vector<QComboBox *> columns_;
    QTableWidget *preview_;
    QPushButton *ok_;
};

} // namespace

std::optional<ListMapping> ImportDialogs::chooseMapping(
    const QString &fileName, const ListWorkbook &book, const ListMapping &proposed)
{
    QDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("mappingDialog"));
    // Declared after the dialog and so destroyed before it; the controls belong to the dialog, and
    // the form merely points to them.
    const MappingForm form(dialog, fileName, book, proposed);
    if (dialog.exec() != QDialog::Accepted || !form.mapping().complete())
        return std::nullopt;
    return form.mapping();
}

// True only when 適用 is pressed; cancelling or closing the dialog gives false.
bool ImportDialogs::confirmRevision(
    const QString &fileName, std::span<const ListChange> changes, std::span<const RelayNumber> rechecked)
{
    QDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("revisionDialog"));
    dialog.setWindowTitle(QStringLiteral("I/Oリストの改訂"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(
        plainLabel(QStringLiteral("%1 は今のチェックの I/O リストと %2 か所違います。適用すると、"
                                  "%3 デバイスが理由とともに要再確認に戻ります。"
                                  "ほかのデバイスは状態・印・記録をそのまま保ちます。")
                       .arg(fileName)
                       .arg(changes.size())
                       .arg(rechecked.size())));
    QTableWidget *view = table({ QStringLiteral("種類"), QStringLiteral("デバイス"),
        QStringLiteral("要再確認"), QStringLiteral("内容") });
    view->setObjectName(QStringLiteral("changes"));
    for (const ListChange &change : changes) {
        // A relay can have several changes. If it is to be rechecked and has both a drawing change
        // and a change of another kind than removal, only the latter's row gets "○".
        const bool again = std::find(rechecked.begin(), rechecked.end(), change.relay) != rechecked.end()
            && change.kind != ListChangeKind::Removed && change.kind != ListChangeKind::DrawingChanged;
        addRow(view,
            { changeKindText(change.kind), relayText(change.relay), again ? QStringLiteral("○") : QString(),
                changeText(change) });
    }
    // Measures the rows present, so it comes after they are filled in.
    view->resizeColumnsToContents();
    layout->addWidget(view, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    buttons->addButton(QStringLiteral("適用"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("applyButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(720, 480);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace orvanel
