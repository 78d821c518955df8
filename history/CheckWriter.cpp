/*
 * Runs a queue of commands on one thread that owns the check file. The public calls push a command
 * under mutex_ and wake the thread; run() takes the whole queue as a batch, carries it out
 * unlocked through execute(), then syncs if that is due and counts the batch as executed. The file
 * work shares path_, file_ and begunBytes_, which need no lock because that thread alone touches
 * them. An AppError that reaches execute() ends in fail(), which closes the file, and write() then
 * drops records until a later command opens it again.
 */
#include "history/CheckWriter.h"

#include "core/Errors.h"
#include "core/WholeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvanel {

namespace {

// The system call replaces an existing target, where QFile::rename would refuse. adoptCheck()
// needs that, since the kept check has to land on the begun one; moveCheck() sets an existing
// target aside before it renames.
void renameFile(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw FileCreateError(QStringLiteral("\"%1\" を \"%2\" にできません。 %3")
                                  .arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

// The thread may start before this body is reached, so thread_ is declared last in the class: the
// store, the events, the mutex and the queue exist when run() begins.
CheckWriter::CheckWriter(CheckStore store, Events events)
    : store_(std::move(store))
    , events_(std::move(events))
    , thread_([this] { run(); })
{
}

CheckWriter::~CheckWriter()
{
    {
        // Without the lock, run() could find nothing to do, miss the notify and sleep on, and the
        // join would never return.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void CheckWriter::open(std::uint64_t generation, const QString &listFile, CheckState fresh)
{
    post({ .kind = Command::Kind::Open,
        .generation = generation,
        .listFile = listFile,
        .fresh = std::move(fresh) });
}

void CheckWriter::append(QByteArray records)
{
    {
        const std::lock_guard lock(mutex_);
        // Records of several cycles that wait together go in one write.
        if (!queue_.empty() && queue_.back().kind == Command::Kind::Append) {
            // A merged append neither counts in posted_ nor wakes the thread: the command it joins
            // did both, and it is still in the queue, so it is not executed yet.
            queue_.back().bytes += records;
            return;
        }
        queue_.push_back({ .kind = Command::Kind::Append, .bytes = std::move(records) });
        ++posted_;
    }
    wake_.notify_one();
}

void CheckWriter::moveTo(const QString &listFile, QByteArray record, qint64 time)
{
    post({ .kind = Command::Kind::MoveTo, .listFile = listFile, .bytes = std::move(record), .time = time });
}

void CheckWriter::startNew(CheckState fresh, qint64 time)
{
    post({ .kind = Command::Kind::StartNew, .fresh = std::move(fresh), .time = time });
}

void CheckWriter::search(std::uint64_t generation, std::vector<ListedDevice> list)
{
    post({ .kind = Command::Kind::Search, .generation = generation, .list = std::move(list) });
}

void CheckWriter::adopt(std::uint64_t generation, const QString &checkFile)
{
    post({ .kind = Command::Kind::Adopt, .generation = generation, .listFile = checkFile });
}

void CheckWriter::post(Command command)
{
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(command));
        ++posted_;
    }
    wake_.notify_one();
}

void CheckWriter::waitWritten()
{
    std::unique_lock lock(mutex_);
    // Commands posted later are not waited for. With posted_ at 7 and executed_ at 5 this returns
    // once executed_ is 7 or more.
    const std::uint64_t target = posted_;
    done_.wait(lock, [&] { return executed_ >= target; });
}

void CheckWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto pending = [this] { return !queue_.empty() || stopping_; };
        // Unsynced bytes limit the sleep, so that the last records reach the disk even when no
        // command follows. The batch is then empty and only syncIfDue() has work.
        if (unsynced_)
            wake_.wait_until(lock, lastSync_ + kSyncInterval, pending);
        else
            wake_.wait(lock, pending);
        // Stopping alone does not end the loop; commands still queued are carried out first.
        if (queue_.empty() && stopping_)
            break;
        std::deque<Command> batch;
        batch.swap(queue_);
        lock.unlock();
        for (Command &command : batch)
            execute(command);
        syncIfDue();
        lock.lock();
        // Counted after the whole batch, failed commands included, so waitWritten() cannot hang on
        // a disk error.
        executed_ += batch.size();
        done_.notify_all();
    }
    lock.unlock();
    close();
}

void CheckWriter::execute(Command &command)
{
    try {
        switch (command.kind) {
        case Command::Kind::Open:
            openCheck(command);
            break;
        case Command::Kind::Append:
            write(command.bytes);
            break;
        case Command::Kind::MoveTo:
            moveCheck(command);
            break;
        case Command::Kind::StartNew:
            startFresh(command);
            break;
        case Command::Kind::Search:
            if (std::optional<KeptCheck> found = store_.findByList(command.list, path_))
                events_.found(command.generation, *found);
            break;
        case Command::Kind::Adopt:
            adoptCheck(command);
            break;
        }
    } catch (const AppError &error) {
        fail(error.message());
    }
}

void CheckWriter::openCheck(const Command &command)
{
    close();
    failureTold_ = false;
    path_ = store_.checkFile(command.listFile);
    begunBytes_ = -1;
    // The answer below holds a check whatever fails: the fresh one, or the one read when only the
    // opening for append went wrong.
    CheckState state = command.fresh;
    std::optional<QString> failure;
    try {
        state = readOrBegin(command.fresh);
        openForAppend();
    } catch (const AppError &error) {
        failure = error.message();
    }
    // The window waits for its check whether or not the disk can keep it.
    events_.opened(command.generation, state, begunBytes_ >= 0);
    if (failure)
        fail(*failure);
    else
        store_.deleteOldChecks(path_);
}

CheckState CheckWriter::readOrBegin(const CheckState &fresh)
{
    if (!QDir().mkpath(store_.folder()))
        throw FileCreateError(QStringLiteral("\"%1\" フォルダを作成できません。").arg(store_.folder()));
    std::optional<CheckRead> read;
    try {
        read = readCheckPath(path_);
    } catch (const FileOpenError &) {
        // What cannot be read as a check is kept aside for whoever wants to look at it.
        renameFile(
            path_, store_.asideFile(path_, QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".damaged"));
    }
    if (!read) {
        createFile(fresh);
        // Marks where the records kept since the beginning start; openCheck() also tells from it
        // that the check was begun and not read.
        begunBytes_ = QFileInfo(path_).size();
        return fresh;
    }
    // The next append has to follow the last whole record, so a torn tail is cut off before the
    // file is opened.
    if (read->tailDropped() && !QFile::resize(path_, read->wholeBytes))
        throw FileCreateError(QStringLiteral("\"%1\" の壊れた末尾を切り取れません。").arg(path_));
    return std::move(read->state);
}

// What the begun check kept since it began (a cycle's edges, a mark) goes on after the
// kept one, which takes its place. A kept check that cannot be taken (gone, or too large)
// leaves the begun one, which goes on being written.
void CheckWriter::adoptCheck(const Command &command)
{
    close();
    std::optional<QString> failure;
    bool taken = false;
    CheckState state;
    try {
        // Taken before the rename replaces the begun file. Begun at 500 bytes and now at 740, it
        // yields the last 240.
        const QByteArray since = begunBytes_ >= 0
            ? readWholeFile(path_, begunBytes_ + store_.limits().compactAfterBytes).mid(begunBytes_)
            : QByteArray();
        begunBytes_ = -1;
        renameFile(command.listFile, path_);
        taken = true;
        syncFolder(store_.folder());
        openForAppend();
        write(since);
    } catch (const AppError &error) {
        failure = error.message();
    }
    // The rename decides: a failure before it leaves the begun check at path_, a failure after it
    // leaves the kept one there.
    const bool begunStays = failure && !taken;
    try {
        // Read back from the disk, so the state told includes the records just carried over.
        if (std::optional<CheckRead> read = readCheckPath(path_))
            state = std::move(read->state);
        if (begunStays)
            openForAppend();
    } catch (const AppError &error) {
        failure = failure.value_or(error.message());
    }
    events_.opened(command.generation, state, false);
    if (begunStays && file_.isOpen())
        events_.failed(QStringLiteral("残してあったチェック \"%1\" を引き継げません。 %2\n"
                                      "このファイルで始めたチェックを続けます。")
                           .arg(QDir::toNativeSeparators(command.listFile), *failure));
    else if (failure)
        fail(*failure);
}

void CheckWriter::moveCheck(const Command &command)
{
    begunBytes_ = -1;
    const QString target = store_.checkFile(command.listFile);
    if (target != path_ && !path_.isEmpty()) {
        close();
        // A check already there would be replaced by the rename, and the copy would refuse to
        // overwrite it.
        if (QFileInfo::exists(target))
            renameFile(target, store_.asideFile(target, command.time));
        // The unsaved table's check moves, leaving that name free. Another comment file keeps its
        // own check, so that one is copied.
        if (path_ == store_.checkFile(QString()))
            renameFile(path_, target);
        else if (!QFile::copy(path_, target))
            throw FileCreateError(QStringLiteral("\"%1\" を作成できません。").arg(target));
        syncFolder(store_.folder());
        path_ = target;
        openForAppend();
    }
    write(command.bytes);
}

void CheckWriter::startFresh(const Command &command)
{
    close();
    begunBytes_ = -1;
    if (QFileInfo::exists(path_))
        renameFile(path_, store_.asideFile(path_, command.time));
    createFile(command.fresh);
    openForAppend();
    store_.deleteOldChecks(path_);
}

void CheckWriter::createFile(const CheckState &state)
{
    writeWholeFile(path_, compactedCheckFile(state));
}

void CheckWriter::openForAppend()
{
    file_.setFileName(path_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw FileCreateError(file_.errorString());
    // Counted from the size at opening: a file of 2 MiB with the default limit is compacted at 10
    // MiB.
    compactAt_ = file_.size() + store_.limits().compactAfterBytes;
}

void CheckWriter::write(QByteArrayView bytes)
{
    if (!file_.isOpen() || bytes.isEmpty())
        return;
    // For example, 50 of 200 bytes written to a file of 1000 make it 1050, and the resize brings
    // it back to 1000.
    const qint64 written = file_.write(bytes.data(), bytes.size());
    if (written != bytes.size()) {
        const QString reason = written < 0 ? file_.errorString() : QStringLiteral("ディスクがいっぱいです。");
        // A record cut short would hide every later one: cut it off again.
        QFile::resize(path_, file_.size() - std::max<qint64>(written, 0));
        throw FileCreateError(reason);
    }
    unsynced_ = true;
    if (file_.size() >= compactAt_)
        compact();
}

// The journal as the check stands: the kept edges and one state.
void CheckWriter::compact()
{
    close();
    // The rewritten file has no offset at which the later records begin.
    begunBytes_ = -1;
    const std::optional<CheckRead> read = readCheckPath(path_);
    if (read)
        writeWholeFile(path_, compactedCheckFile(read->state));
    openForAppend();
}

void CheckWriter::syncIfDue()
{
    if (!unsynced_ || !file_.isOpen())
        return;
    const auto now = std::chrono::steady_clock::now();
    // A write 300 ms after the last sync stays unsynced here, and run() wakes for it about 700 ms
    // later.
    if (now < lastSync_ + kSyncInterval)
        return;
    ::fdatasync(file_.handle());
    lastSync_ = now;
    unsynced_ = false;
}

void CheckWriter::close()
{
    if (file_.isOpen() && unsynced_)
        ::fdatasync(file_.handle());
    unsynced_ = false;
    file_.close();
}

void CheckWriter::fail(const QString &reason)
{
    // With the file closed, write() returns at once, so later records do not fail one by one.
    file_.close();
    unsynced_ = false;
    if (failureTold_)
        return;
    failureTold_ = true;
    events_.failed(QStringLiteral("チェックの記録 \"%1\" に書き込めません。 %2\n"
                                  "チェックは続けますが、次にコメントファイルを開くまで進み具合は"
                                  "ディスクに残りません。")
                       .arg(QDir::toNativeSeparators(path_), reason));
}

} // namespace orvanel
