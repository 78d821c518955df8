/*
 * Writes the lines of a run to disk and splits them over files by size. startRun and a full file
 * both lead to beginFile, which opens a new file and writes its header through append, the same
 * path the entries take. A failure goes through fail, which closes the file; whether file_ is open
 * is therefore the only state that says if the run is still being written. Before the first
 * startRun, append does nothing.
 */
#include "history/HistoryFile.h"

#include "history/HistoryCsv.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace orvanel {

namespace {

// Record files: "2026-12-16_054539.csv", or "2026-12-16_054539_2.csv" for a second run
// begun in the same second.
const QRegularExpression &recordFileName()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}_\d{6})(?:_(\d+))?\.csv$)"));
    return pattern;
}

} // namespace

HistoryFile::HistoryFile(QString folder, HistoryFileLimits limits)
    : folder_(std::move(folder))
    , limits_(limits)
{
    // The file being written is never among those deleted.
    limits_.keptFiles = std::max(limits_.keptFiles, 1);
}

std::optional<QString> HistoryFile::startRun(qint64 time)
{
    file_.close();
    return beginFile(time);
}

std::optional<QString> HistoryFile::beginFile(qint64 time)
{
    file_.close();
    if (!QDir().mkpath(folder_))
        return fail(folder_, QStringLiteral("フォルダを作成できません。"));
    file_.setFileName(freeFileName(time));
    // NewOnly makes the open fail, rather than overwrite, if a file of that name appeared after
    // freeFileName looked.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return fail(file_.fileName(), file_.errorString());
    // Must come before the append below: at size 0 append skips its limit test, so the header
    // can't begin yet another file.
    size_ = 0;
    // The new file exists by now and counts towards keptFiles.
    deleteOldFiles();
    return append(historyCsvStart(), time);
}

std::optional<QString> HistoryFile::append(QByteArrayView lines, qint64 time)
{
    if (!file_.isOpen() || lines.isEmpty())
        return std::nullopt;
    // Lines passed together are never split over two files. With a limit of 100 bytes and 90
    // written, 10 more still fit, while 20 go whole into a new file. After the switch there is no
    // second test, so a batch larger than the limit is still written.
    if (size_ > 0 && size_ + lines.size() > limits_.maxFileBytes) {
        if (auto failure = beginFile(time))
            return failure;
    }
    const qint64 written = file_.write(lines.data(), lines.size());
    if (written != lines.size())
        return fail(
            file_.fileName(), written < 0 ? file_.errorString() : QStringLiteral("ディスクがいっぱいです。"));
    size_ += written;
    return std::nullopt;
}

std::optional<QString> HistoryFile::fail(const QString &name, const QString &reason)
{
    // With the file closed, later appends return early, which is why the message is given once.
    file_.close();
    return QStringLiteral("履歴ファイル \"%1\" に書き込めません。 %2\n"
                          "監視は続けますが、次の OPEN まで履歴はファイルに残りません"
                          "（履歴タブには残ります）。")
        .arg(name, reason);
}

QString HistoryFile::freeFileName(qint64 time) const
{
    const QString stem = QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd_hhmmss"));
    const QDir dir(folder_);
    QString name = stem + QStringLiteral(".csv");
    for (int number = 2; dir.exists(name); ++number)
        name = QStringLiteral("%1_%2.csv").arg(stem).arg(number);
    return dir.filePath(name);
}

// Names sort by time, and a run's number sorts after the run begun first in its second.
void HistoryFile::deleteOldFiles() const
{
    struct Found {
        QString stem;
        int number;
        QString name;
    };
    std::vector<Found> files;
    const QDir dir(folder_);
    // Files whose names don't match the pattern are left out of both the count and the deletion.
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = recordFileName().match(name);
        if (match.hasMatch())
            files.push_back(
                { match.captured(1), match.captured(2).isEmpty() ? 1 : match.captured(2).toInt(), name });
    }
    if (int(files.size()) <= limits_.keptFiles)
        return;
    // Numbers are compared as integers, so _10 sorts after _2; a name without a number counts as 1
    // and comes first.
    std::sort(files.begin(), files.end(), [](const Found &a, const Found &b) {
        return std::tie(a.stem, a.number) < std::tie(b.stem, b.number);
    });
    // Adding on the left avoids an unsigned subtraction. With 53 files and 50 kept, indexes 0 to 2
    // are removed.
    for (std::size_t i = 0; i + std::size_t(limits_.keptFiles) < files.size(); ++i)
        QFile::remove(dir.filePath(files[i].name));
}

} // namespace orvanel
