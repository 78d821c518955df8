/*
 * Holds the entries in a deque and shows them as table rows, newest first. append stores entries
 * and notes which pass the filter at once, but the rows change only when publishPending raises
 * shownCount_ between the model's begin and end calls. Row lookups count back from shownCount_, so
 * entries not yet published don't shift what a view sees. Matches are stored as sequence numbers,
 * not indexes, so they stay valid when old entries are dropped from the front.
 */
#include "history/HistoryRecord.h"

#include "history/HistoryCsv.h"

#include <QHash>
#include <algorithm>

namespace orvanel {

namespace {

// A device matches a text that is part of its number or that names it as an I/O list
// does ("R501" for 0501).
bool deviceMatches(RelayNumber relay, const QString &text)
{
    return relayText(relay).contains(text) || relayOfDeviceText(text) == relay;
}

// A filter pass over a long record meets the same few relays and the same shared comment
// texts again and again: each is matched once.
class FilterPass {
public:
    explicit FilterPass(const QString &text)
        : text_(text)
    {
    }

    bool matches(const HistoryEntry &entry)
    {
        // A link row has relay 0 and can also match by its change text, so it must not go through
        // the device memo.
        if (isLinkNote(entry.change))
            return entryMatches(entry, text_);
        // The comment is looked at only if the device didn't match. Equal texts in different
        // storage are just matched once each.
        return remembered(devices_, entry.relay, [&] { return deviceMatches(entry.relay, text_); })
            || remembered(comments_, entry.comment.constData(),
                [&] { return entry.comment.contains(text_, Qt::CaseInsensitive); });
    }

private:
    template <class Key, class Match> static bool remembered(QHash<Key, bool> &memo, Key key, Match match)
    {
        const auto found = memo.constFind(key);
        if (found != memo.cend())
            return *found;
        const bool result = match();
        memo.insert(key, result);
        return result;
    }

    // A reference: the pass must not outlive the text it was given.
    const QString &text_;
    QHash<RelayNumber, bool> devices_;
    // Keyed by the text's storage, which the entries keep alive during the pass.
    QHash<const QChar *, bool> comments_;
};

} // namespace

// append uses this for new entries and rebuildMatches uses FilterPass for old ones, so both must
// give the same answer for an entry. The change text counts only in link rows: "通信断" finds them,
// while "ON" finds a relay row only through its device or comment.
bool entryMatches(const HistoryEntry &entry, const QString &text)
{
    if (isLinkNote(entry.change))
        return changeText(entry.change).contains(text) || entry.comment.contains(text, Qt::CaseInsensitive);
    return deviceMatches(entry.relay, text) || entry.comment.contains(text, Qt::CaseInsensitive);
}

HistoryRecord::HistoryRecord(QObject *parent, std::size_t maxEntries)
    : QAbstractTableModel(parent)
    , maxEntries_(std::max<std::size_t>(maxEntries, 1))
    , publishTimer_(new QTimer(this))
{
    // Single shot, so the timer runs only after an append has started it and an idle record causes
    // no wakeups.
    publishTimer_->setSingleShot(true);
    publishTimer_->setInterval(kPublishIntervalMs);
    connect(publishTimer_, &QTimer::timeout, this, &HistoryRecord::publishPending);
}

// Between publishes the deque may exceed maxEntries_ by a tenth: with 1,000,000, passing 1,100,000
// publishes at once. A running timer isn't restarted, so steady appends can't keep putting the
// publish off.
void HistoryRecord::append(std::span<const HistoryEntry> entries)
{
    // The number the first new entry will get; it has to be taken before the insertion changes the
    // size.
    std::uint64_t sequence = firstSequence_ + entries_.size();
    for (const HistoryEntry &entry : entries) {
        if (!filter_.isEmpty() && entryMatches(entry, filter_))
            matches_.push_back(sequence);
        ++sequence;
    }
    entries_.insert(entries_.end(), entries.begin(), entries.end());
    // Memory stays bounded even when no event loop runs to publish.
    if (entries_.size() > maxEntries_ + maxEntries_ / 10)
        publishPending();
    else if (!publishTimer_->isActive())
        publishTimer_->start();
}

void HistoryRecord::publishPending()
{
    publishTimer_->stop();
    // Old rows go before new ones come. With a limit of 100, 100 rows shown and 130 entries, 30
    // rows are removed at the bottom, leaving 70, and then 30 are inserted at the top.
    if (entries_.size() > maxEntries_)
        dropOldest(entries_.size() - maxEntries_);
    const std::size_t total = filter_.isEmpty() ? entries_.size() : matches_.size();
    if (total == shownCount_)
        return;
    beginInsertRows({}, 0, int(total - shownCount_) - 1);
    shownCount_ = total;
    endInsertRows();
}

// The oldest entries are the model's last rows.
void HistoryRecord::dropOldest(std::size_t count)
{
    const std::uint64_t newFirst = firstSequence_ + count;
    // matches_ is in ascending order, so a binary search finds the first match that stays.
    const std::size_t matchesDropped = filter_.isEmpty()
        ? 0
        : std::size_t(std::lower_bound(matches_.begin(), matches_.end(), newFirst) - matches_.begin());
    // Dropped entries that were never published have no rows, so no more rows are removed than are
    // shown.
    const std::size_t shownDropped = std::min(shownCount_, filter_.isEmpty() ? count : matchesDropped);
    if (shownDropped > 0)
        beginRemoveRows({}, int(shownCount_ - shownDropped), int(shownCount_) - 1);
    entries_.erase(entries_.begin(), entries_.begin() + std::ptrdiff_t(count));
    matches_.erase(matches_.begin(), matches_.begin() + std::ptrdiff_t(matchesDropped));
    firstSequence_ = newFirst;
    shownCount_ -= shownDropped;
    if (shownDropped > 0)
        endRemoveRows();
}

// The deque isn't contiguous and historyCsvLines takes a span, so entries are copied into a vector
// one cycle at a time.
QByteArray HistoryRecord::csv() const
{
    QByteArray bytes = historyCsvStart();
    // Entries of one cycle share their time and go out together.
    std::vector<HistoryEntry> cycle;
    for (const HistoryEntry &entry : entries_) {
        if (!cycle.empty() && cycle.front().time != entry.time) {
            bytes += historyCsvLines(cycle);
            cycle.clear();
        }
        cycle.push_back(entry);
    }
    // The last cycle has no later entry to push it out. For an empty record this adds nothing
    // after the header.
    bytes += historyCsvLines(cycle);
    return bytes;
}

void HistoryRecord::clear()
{
    beginResetModel();
    // Numbering goes on past the cleared entries: after clearing numbers 0 to 2, the next entry is
    // number 3.
    firstSequence_ += entries_.size();
    entries_.clear();
    matches_.clear();
    shownCount_ = 0;
    endResetModel();
}

// The reset also shows entries that were waiting for the timer, which is why the timer is stopped.
// filter_ must be set before rebuildMatches, which reads it.
void HistoryRecord::setFilter(const QString &text)
{
    if (text == filter_)
        return;
    beginResetModel();
    filter_ = text;
    rebuildMatches();
    shownCount_ = filter_.isEmpty() ? entries_.size() : matches_.size();
    publishTimer_->stop();
    endResetModel();
}

void HistoryRecord::rebuildMatches()
{
    matches_.clear();
    if (filter_.isEmpty())
        return;
    FilterPass pass(filter_);
    std::uint64_t sequence = firstSequence_;
    for (const HistoryEntry &entry : entries_) {
        if (pass.matches(entry))
            matches_.push_back(sequence);
        ++sequence;
    }
}

// The row must be below shownCount_, or the unsigned subtraction wraps round. With 5 rows shown,
// row 0 is position 4 and row 4 is position 0, the oldest.
const HistoryEntry &HistoryRecord::entryAtRow(int row) const
{
    const std::size_t fromOldest = shownCount_ - 1 - std::size_t(row);
    if (filter_.isEmpty())
        return entries_[fromOldest];
    // A sequence number less that of the front entry is an index: number 1205 with firstSequence_
    // 1200 is entries_[5].
    return entries_[matches_[fromOldest] - firstSequence_];
}

int HistoryRecord::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(shownCount_);
}

int HistoryRecord::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryRecord::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount())
        return {};
    const HistoryEntry &entry = entryAtRow(index.row());
    switch (index.column()) {
    case TimeColumn:
        return historyTimeText(entry.time);
    case DeviceColumn:
        return entryDeviceText(entry);
    case ChangeColumn:
        return changeText(entry.change);
    default:
        return entry.comment;
    }
}

QVariant HistoryRecord::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles { QStringLiteral("時刻"), QStringLiteral("デバイス"),
        QStringLiteral("変化"), QStringLiteral("コメント") };
    return titles.value(section);
}

} // namespace orvanel
