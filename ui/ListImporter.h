#pragma once

#include "comments/CommentFile.h"
#include "history/CheckState.h"
#include "spreadsheet/ListHeadings.h"
#include "spreadsheet/Sheet.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <span>

class QThread;

namespace orvanel {

class Checklist;
class CommentTable;
class Dialogs;

// The two questions an import asks: the window answers them with dialogs, tests with a
// recorder.
class ListImportDialogs {
public:
    virtual ~ListImportDialogs() = default;
    // Shows the file's sheets with the mapping proposed (recognised, or remembered from the
    // list's last import) and lets the user change it; the mapping chosen, nothing when
    // cancelled. What is chosen names a device and a comment column.
    virtual std::optional<ListMapping> chooseMapping(
        const QString &fileName, const ListWorkbook &book, const ListMapping &proposed)
        = 0;
    // Shows how the file differs from the list of the check and which devices would go back
    // to 要再確認; whether to apply it.
    virtual bool confirmRevision(
        const QString &fileName, std::span<const ListChange> changes, std::span<const RelayNumber> rechecked)
        = 0;
};

// An I/O list imported from an xlsx, ods or CSV file into the comment table and the check.
// The file is read on a thread of its own; then, on the window's thread, the mapping is
// chosen, a list that revises the check's is shown as its difference before anything
// changes, and the table gets the devices and comments (one undoable step) while the check
// gets the other columns, the import and its changes. A file that cannot be read, has no
// headings or holds no rows ends in a "情報" box with nothing changed.
class ListImporter : public QObject {
    Q_OBJECT
public:
    ListImporter(CommentTable &table, Checklist &checklist, Dialogs &dialogs, ListImportDialogs &questions,
        QObject *parent = nullptr);
    ~ListImporter() override;

    // Begins importing the file; a second one while one is under way is refused with a box.
    void start(const QString &fileName);
    bool busy() const { return busy_; }
    // The dialogs that ask the import's questions from now on.
    void askWith(ListImportDialogs &questions) { questions_ = &questions; }

signals:
    // The import ended: taken, cancelled or refused.
    void finished();

private:
    struct Read;
    void fileRead(const QString &fileName, const std::shared_ptr<Read> &read);
    void take(const QString &fileName, const ListWorkbook &book);
    std::optional<ListMapping> proposedMapping(const ListWorkbook &book) const;
    void end();

    CommentTable &table_;
    Checklist &checklist_;
    Dialogs &dialogs_;
    ListImportDialogs *questions_;
    std::unique_ptr<QThread> reader_;
    bool busy_ = false;
};

// The device as the comment table gets it: X/Y notation as the relay number it names, since
// the table's lookup reads "X10F" as hexadecimal; any other text as it is.
QString tableDevice(const QString &device);

// A list's rows as an import hands them on: device and comment to the comment table and as
// the check's rows, each row's other columns as its details.
struct ImportedList {
    std::vector<CommentRow> tableRows;
    std::vector<IoListRow> rows;
    std::vector<IoDetails> details;
};
ImportedList importedList(const ListWorkbook &book, const ListMapping &mapping);

} // namespace orvanel
