#include "history/Checklist.h"

#include "core/ShownText.h"
#include "history/HistoryCsv.h"

#include <algorithm>

namespace orvanel {

namespace {

QString timeOrEmpty(qint64 time)
{
    return time < 0 ? QString() : historyTimeText(time);
}

} // namespace

Checklist::Checklist(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void Checklist::setIoList(std::span<const IoListRow> rows)
{
    beginResetModel();
    items_.clear();
    itemOfRelay_.clear();
    skipped_.clear();
    // The lookup's rule: the first row of a relay decides its comment.
    QHash<RelayNumber, bool> seen;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const IoListRow &row = rows[index];
        const std::optional<RelayNumber> relay = relayOfDeviceText(row.device);
        if (!relay) {
            if (!row.device.isEmpty() || !row.comment.isEmpty())
                skipped_.push_back({ int(index) + 1, row.device, row.comment });
            continue;
        }
        if (seen.contains(*relay))
            continue;
        seen.insert(*relay, true);
        if (row.comment.isEmpty())
            continue;
        itemOfRelay_.insert(*relay, int(items_.size()));
        items_.push_back({ *relay, row.comment });
    }
    checkedCount_ = int(
        std::count_if(items_.begin(), items_.end(), [this](const Item &item) { return checked(item); }));
    rebuildShown();
    endResetModel();
    emit summaryChanged(summary());
}

std::vector<RelayNumber> Checklist::relays() const
{
    std::vector<RelayNumber> relays;
    relays.reserve(items_.size());
    for (const Item &item : items_)
        relays.push_back(item.relay);
    return relays;
}

bool Checklist::checked(const Item &item) const
{
    const auto found = progress_.constFind(item.relay);
    return found != progress_.cend() && found->checked();
}

const RelayProgress *Checklist::progress(RelayNumber relay) const
{
    const auto found = progress_.constFind(relay);
    return found == progress_.cend() ? nullptr : &*found;
}

void Checklist::noteChanges(std::span<const HistoryEntry> entries)
{
    const Summary before = summary();
    for (const HistoryEntry &entry : entries) {
        if (entry.change == Change::StartOn)
            continue;
        RelayProgress &progress = progress_[entry.relay];
        const bool wasChecked = progress.checked();
        qint64 &first = entry.change == Change::On ? progress.firstOn : progress.firstOff;
        if (first < 0)
            first = entry.time;
        ++progress.edges;
        const auto item = itemOfRelay_.constFind(entry.relay);
        if (item != itemOfRelay_.cend())
            itemChanged(*item, !wasChecked && progress.checked());
    }
    if (summary() != before)
        emit summaryChanged(summary());
}

void Checklist::itemChanged(int item, bool becameChecked)
{
    if (becameChecked)
        ++checkedCount_;
    const auto place = std::lower_bound(shown_.begin(), shown_.end(), item);
    if (place == shown_.end() || *place != item)
        return;
    const int row = int(place - shown_.begin());
    if (becameChecked && uncheckedOnly_) {
        beginRemoveRows({}, row, row);
        shown_.erase(place);
        endRemoveRows();
        return;
    }
    emit dataChanged(index(row, FirstOnColumn), index(row, CheckedColumn));
}

void Checklist::setUncheckedOnly(bool uncheckedOnly)
{
    if (uncheckedOnly == uncheckedOnly_)
        return;
    beginResetModel();
    uncheckedOnly_ = uncheckedOnly;
    rebuildShown();
    endResetModel();
}

void Checklist::rebuildShown()
{
    shown_.clear();
    for (int item = 0; item < int(items_.size()); ++item)
        if (!uncheckedOnly_ || !checked(items_[std::size_t(item)]))
            shown_.push_back(item);
}

QString Checklist::field(const Item &item, int column) const
{
    const RelayProgress *seen = progress(item.relay);
    const RelayProgress progress = seen ? *seen : RelayProgress {};
    switch (column) {
    case DeviceColumn:
        return relayText(item.relay);
    case CommentColumn:
        return item.comment;
    case FirstOnColumn:
        return timeOrEmpty(progress.firstOn);
    case FirstOffColumn:
        return timeOrEmpty(progress.firstOff);
    case EdgesColumn:
        return QString::number(progress.edges);
    default:
        return progress.checked() ? QStringLiteral("済") : QStringLiteral("未");
    }
}

QByteArray Checklist::csv() const
{
    QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    QStringList header;
    for (int column = 0; column < ColumnCount; ++column)
        header << headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    bytes += csvLine(header);
    for (const Item &item : items_) {
        QStringList fields;
        for (int column = 0; column < ColumnCount; ++column)
            fields << field(item, column);
        bytes += csvLine(fields);
    }
    return bytes;
}

int Checklist::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

int Checklist::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant Checklist::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Item &item = items_[shown_[std::size_t(index.row())]];
    if (role == Qt::DisplayRole)
        return field(item, index.column());
    if (role == Qt::TextAlignmentRole && index.column() == EdgesColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant Checklist::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles { QStringLiteral("デバイス"), QStringLiteral("コメント"),
        QStringLiteral("最初のON"), QStringLiteral("最初のOFF"), QStringLiteral("変化回数"),
        QStringLiteral("確認") };
    return titles.value(section);
}

QString checklistSummaryText(Checklist::Summary summary)
{
    return QStringLiteral("確認済み %1 / %2").arg(summary.checked).arg(summary.total);
}

QString skippedRowsText(std::size_t count)
{
    return count == 0 ? QString() : QStringLiteral("%1 行はリレー番号ではありません").arg(count);
}

QString skippedRowsList(std::span<const SkippedIoRow> rows)
{
    QStringList lines { QStringLiteral("デバイスがリレー番号ではないため、チェックリストに入らない行:") };
    for (const SkippedIoRow &row : rows.first(std::min(rows.size(), kListedSkippedRows))) {
        const QString line = QStringLiteral("%1 行目: %2,%3").arg(row.tableRow).arg(row.device, row.comment);
        const QStringView shown = leadingCharacters(line, kSkippedRowCharacters);
        lines << (shown.size() < line.size() ? shown.toString() + u'…' : line);
    }
    if (rows.size() > kListedSkippedRows)
        lines << QStringLiteral("ほか %1 行").arg(rows.size() - kListedSkippedRows);
    return lines.join(u'\n');
}

} // namespace orvanel
