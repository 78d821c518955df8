/*
 * Names, finds and reads check files in one folder. A comment file's check in use is named after a
 * hash of that file's path, and one set aside has a time added to the name. read and findByList
 * both go through readCheckPath, which tells a file that does not exist (no value) from one that
 * is not a check (an exception). The folder is looked at afresh on each call, so the store itself
 * keeps only the folder and the limits.
 */
#include "history/CheckStore.h"

#include "core/Errors.h"
#include "core/WholeFile.h"
#include "history/HistoryFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace orvanel {

namespace {

// A check file is read whole; the journal is compacted long before this.
constexpr qint64 kMaxCheckFileBytes = qint64 { 1024 } * 1024 * 1024;

QString listKey(const QString &listFile)
{
    // This key is not 24 hex digits, so findByList does not offer the check of a table never
    // saved.
    if (listFile.isEmpty())
        return QStringLiteral("unsaved");
    const QFileInfo info(listFile);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, hence the absolute path. For an
    // existing file, links to it give the same key as the file itself.
    const QString path = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    return QString::fromLatin1(
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

} // namespace

CheckStore::CheckStore(QString folder, CheckStoreLimits limits)
    : folder_(std::move(folder))
    , limits_(limits)
{
    // deleteOldChecks starts at keptChecks - 1, so a limit of 0 would make it index at -1.
    limits_.keptChecks = std::max(limits_.keptChecks, 1);
}

QString CheckStore::checkFile(const QString &listFile) const
{
    return QDir(folder_).filePath(listKey(listFile) + QStringLiteral(".check"));
}

QString CheckStore::asideFile(const QString &checkFile, qint64 time) const
{
    const QString stem = QFileInfo(checkFile).completeBaseName() + u'.'
        + QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QDir dir(folder_);
    QString name = stem + QStringLiteral(".check");
    // Numbers the name from 2 until it is free, as two checks set aside within one second would
    // share the stem: "<key>.<time>.check", then "<key>.<time>-2.check". No file is created here,
    // so the name is taken only once the caller uses it.
    for (int number = 2; dir.exists(name); ++number)
        name = QStringLiteral("%1-%2.check").arg(stem).arg(number);
    return dir.filePath(name);
}

std::optional<CheckState> CheckStore::read(const QString &listFile) const
{
    std::optional<CheckRead> read = readCheckPath(checkFile(listFile));
    if (!read)
        return std::nullopt;
    return std::move(read->state);
}

std::optional<KeptCheck> CheckStore::findByList(
    std::span<const ListedDevice> list, const QString &except) const
{
    // A check in use is "<key>.check"; one set aside has its time between.
    static const QRegularExpression inUse(QStringLiteral("^[0-9a-f]{24}\\.check$"));
    std::optional<KeptCheck> found;
    for (const QFileInfo &file : QDir(folder_).entryInfoList({ QStringLiteral("*.check") }, QDir::Files)) {
        if (!inUse.match(file.fileName()).hasMatch()
            || file.absoluteFilePath() == QFileInfo(except).absoluteFilePath())
            continue;
        std::optional<CheckRead> read;
        try {
            read = readCheckPath(file.absoluteFilePath());
        } catch (const AppError &) {
            // One file that cannot be read must not stop the search through the others.
            continue;
        }
        if (!read)
            continue;
        const CheckState &state = read->state;
        const bool same = std::equal(list.begin(), list.end(), state.listed().begin(), state.listed().end(),
            [](const ListedDevice &a, const DeviceCheck &b) {
                return a.relay == b.relay && a.comment == b.comment;
            });
        // A check begun and left without progress is no check to continue.
        const bool progress = state.edgesSeen > 0 || state.header.identified()
            || std::any_of(state.listed().begin(), state.listed().end(),
                [](const DeviceCheck &device) { return !device.marks.empty(); });
        // An empty list would equal the list of any check without devices, so it finds none. Among
        // the matches the one changed last wins, and on a tie the first one found stays.
        if (!same || !progress || list.empty() || (found && found->lastChange >= state.lastChange))
            continue;
        found = KeptCheck { file.absoluteFilePath(), state.listFile, state.header, state.started,
            state.lastChange, state.summary() };
    }
    return found;
}

void CheckStore::deleteOldChecks(const QString &inUse) const
{
    QFileInfoList files = QDir(folder_).entryInfoList({ QStringLiteral("*.check") }, QDir::Files, QDir::Time);
    files.removeIf([&](const QFileInfo &file) {
        return file.absoluteFilePath() == QFileInfo(inUse).absoluteFilePath();
    });
    // QDir::Time sorts the newest first, and the check in use, already taken out, fills one of the
    // kept places. With keptChecks 5, the four newest others stay and removal starts at files[4].
    for (qsizetype i = limits_.keptChecks - 1; i < files.size(); ++i)
        QFile::remove(files[i].absoluteFilePath());
}

std::optional<CheckRead> readCheckPath(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    std::optional<CheckRead> read = readCheckFile(readWholeFile(path, kMaxCheckFileBytes));
    // The file exists but does not parse as a check. Throwing keeps this apart from the empty
    // result above, which a caller may take as no check yet.
    if (!read)
        throw FileOpenError(QStringLiteral("ファイル %1 はチェックの記録ではありません。")
                                .arg(QDir::toNativeSeparators(path)));
    return read;
}

} // namespace orvanel
