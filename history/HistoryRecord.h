#pragma once

#include "history/HistoryEntry.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTimer>
#include <deque>
#include <span>

namespace orvanel {

// The record of this program run in memory, oldest first, and as a Qt model the entries
// that pass the filter, newest first: time, device, change, comment. It keeps the newest
// kMaxEntries entries; the files on disk keep them all.
//
// Appending costs the cycle a few copies: the model shows new entries at most every
// kPublishIntervalMs, since a view of a million rows takes milliseconds to take in a new
// row count.
class HistoryRecord : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxEntries = 1'000'000;
    static constexpr int kPublishIntervalMs = 200;
    enum Column { TimeColumn, DeviceColumn, ChangeColumn, CommentColumn, ColumnCount };

    explicit HistoryRecord(QObject *parent = nullptr, std::size_t maxEntries = kMaxEntries);

    void append(std::span<const HistoryEntry> entries);
    // Shows the entries appended since the last time now instead of at the next interval.
    void publishPending();
    void clear();

    // Every entry kept, oldest first, whatever the filter.
    std::size_t size() const { return entries_.size(); }
    const HistoryEntry &entry(std::size_t index) const { return entries_[index]; }

    // Every entry kept, oldest first, as the run's file has it.
    QByteArray csv() const;

    // Shows only the entries whose device number or comment contains the text, in any
    // case, or whose device the text names as an I/O list does ("R501"); an empty text
    // shows all.
    void setFilter(const QString &text);
    const QString &filter() const { return filter_; }
    // The entry a model row shows.
    const HistoryEntry &entryAtRow(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void dropOldest(std::size_t count);
    void rebuildMatches();

    std::size_t maxEntries_;
    std::deque<HistoryEntry> entries_;
    // Sequence number of entries_.front(); entries are numbered from the first ever kept.
    std::uint64_t firstSequence_ = 0;
    QString filter_;
    // Sequence numbers of the entries that pass the filter, oldest first.
    std::deque<std::uint64_t> matches_;
    // The model's rows: the oldest shownCount_ of entries_, or of matches_ with a filter.
    std::size_t shownCount_ = 0;
    QTimer *publishTimer_;
};

// Whether the entry's device number or comment contains the text, in any case, or the
// text names its device as an I/O list does.
bool entryMatches(const HistoryEntry &entry, const QString &text);

} // namespace orvanel
