/*
 * Brings an I/O list from a file into the comment table and the check. The file is read on a
 * worker thread whose end leads back to the importer's own thread, where the list is mapped,
 * compared with the one the check holds and, once the user agrees, applied. If the check is itself
 * still loading, the import waits for it first, since the comparison needs its state. busy_ stays
 * set across the reading, the wait and the questions, so two imports do not overlap; it falls just
 * before finished() is emitted.
 */
#include "ui/ListImporter.h"

#include "comments/CommentFile.h"
#include "comments/CommentTable.h"
#include "core/Dialogs.h"
#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "history/Checklist.h"
#include "run/IoList.h"
#include "spreadsheet/ListWorkbook.h"

#include <QFileInfo>
#include <QThread>

namespace orvanel {

// The reading thread fills this and the finished handler looks at it after the thread has ended,
// so it needs no lock. Both hold it by shared_ptr. An empty book means the reading failed, and
// failure then has the text to show.
struct ListImporter::Read {
    std::optional<ListWorkbook> book;
    QString failure;
};

QString tableDevice(const QString &device)
{
    // Decimal relay text is tried first and returned as typed. Other text goes through the device
    // notation, and text that names no relay there either is kept, so no row is lost here.
    if (relayOfDecimalText(device, kLastRelayOfAnyModel))
        return device;
    const std::optional<RelayNumber> relay = relayOfDeviceText(device);
    return relay ? relayText(*relay) : device;
}

ImportedList importedList(const ListWorkbook &book, const ListMapping &mapping)
{
    // The three vectors grow together: index i is the same row of the file in each of them, which
    // is how rows and details are paired later.
    ImportedList list;
    for (const ListRow &row : listRows(book, mapping)) {
        const QString device = tableDevice(row.field(ListField::Device));
        list.tableRows.push_back({ device, row.field(ListField::Comment) });
        list.rows.push_back({ device, row.field(ListField::Comment) });
        list.details.push_back({ row.field(ListField::Type), row.field(ListField::Terminal),
            row.field(ListField::Drawing), row.field(ListField::Panel) });
    }
    return list;
}

ListImporter::ListImporter(CommentTable &table, Checklist &checklist, Dialogs &dialogs,
    ListImportDialogs &questions, QObject *parent)
    : QObject(parent)
    , table_(table)
    , checklist_(checklist)
    , dialogs_(dialogs)
    , questions_(&questions)
{
}

// A file still being read is read to its end, within its bounds.
ListImporter::~ListImporter()
{
    // Destroying a QThread that still runs ends the program, so the thread is waited for. reader_
    // is null when no import was ever started.
    if (reader_)
        reader_->wait();
}

void ListImporter::start(const QString &fileName)
{
    if (busy_) {
        dialogs_.showInformation(
            QStringLiteral("I/O リストを読み込んでいます。終わってからもう一度どうぞ。"));
        return;
    }
    busy_ = true;
    auto read = std::make_shared<Read>();
    // The thread gets copies and no this, so it touches no member. Both kinds of exception become
    // text here, because one that left the thread's function would end the program.
    reader_.reset(QThread::create([fileName, read] {
        try {
            read->book = readListFile(fileName);
        } catch (const AppError &error) {
            read->failure = error.message();
        } catch (const std::exception &error) { // memory, above all
            read->failure
                = QStringLiteral("%1 を読めません（%2）。").arg(fileName, QString::fromUtf8(error.what()));
        }
    }));
    // Connected before start(), or a quick read could end unheard. With this as the context the
    // handler runs on the importer's thread, where dialogs may be shown.
    connect(reader_.get(), &QThread::finished, this, [this, fileName, read] { fileRead(fileName, read); });
    reader_->start();
}

void ListImporter::fileRead(const QString &fileName, const std::shared_ptr<Read> &read)
{
    if (!read->book) {
        dialogs_.showInformation(read->failure);
        end();
        return;
    }
    // The check's own list is needed: one still being read from disk is waited for.
    if (checklist_.loading()) {
        auto waiting = std::make_shared<QMetaObject::Connection>();
        *waiting = connect(&checklist_, &Checklist::checkOpened, this, [this, fileName, read, waiting] {
            // The connection removes itself before going on; otherwise the next check opened would
            // import the same file again. fileRead then asks loading() anew, and busy_ has stayed
            // set meanwhile.
            disconnect(*waiting);
            fileRead(fileName, read);
        });
        return;
    }
    runGuarded(dialogs_, [&] { take(fileName, *read->book); });
    end();
}

// The mapping of the list's last import when the file still has its headings, or else the
// one the headings tell.
std::optional<ListMapping> ListImporter::proposedMapping(const ListWorkbook &book) const
{
    const std::vector<ListImport> &imports = checklist_.state().imports();
    if (!imports.empty())
        if (std::optional<ListMapping> remembered
            = recallMapping(book, imports.back().sheet, imports.back().headings))
            return remembered;
    return recognizeHeadings(book);
}

void ListImporter::take(const QString &fileName, const ListWorkbook &book)
{
    const QString name = QFileInfo(fileName).fileName();
    const std::optional<ListMapping> proposed = proposedMapping(book);
    if (!proposed) {
        dialogs_.showInformation(headingsNotFoundMessage(name));
        return;
    }
    const std::optional<ListMapping> mapping = questions_->chooseMapping(name, book, *proposed);
    if (!mapping)
        return;
    const ImportedList list = importedList(book, *mapping);
    if (list.rows.empty()) {
        dialogs_.showInformation(QStringLiteral("%1 の見出しの下に I/O リストの行がありません。").arg(name));
        return;
    }
    // The list the check holds is the table's as it stands now, edits of a moment ago too.
    checklist_.setIoList(ioListRows(table_));
    const CheckState &state = checklist_.state();
    // Compared with the state setIoList has just refreshed; the other way round, an edit made in
    // the table since then would show up as a change of the file.
    const std::vector<ListChange> changes
        = listChanges(state, listedDevices(list.rows, checklist_.lastRelay(), list.details));
    std::vector<RelayNumber> rechecked;
    for (const auto &[relay, reasons] : recheckReasons(state, changes))
        rechecked.push_back(relay);
    // A file without differences asks nothing but is still recorded as an import. Declining
    // returns before the table is filled or the import is added.
    if (!changes.empty() && !questions_->confirmRevision(name, changes, rechecked))
        return;
    ListImport import { state.nextRevision(!changes.empty()), 0, name,
        book.sheets[std::size_t(mapping->sheet)].name, mappedHeadings(book, *mapping), changes };
    fillCommentTable(table_, list.tableRows);
    checklist_.importList(list.rows, list.details, std::move(import));
}

void ListImporter::end()
{
    // Cleared before the signal, so that a slot on finished() can start the next import at once.
    busy_ = false;
    emit finished();
}

} // namespace orvanel
