#pragma once

#include "history/CheckStore.h"

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvanel {

// Keeps the check in use on disk from a thread of its own, so that neither the monitor
// cycle nor the window ever waits for the disk. Records handed over go to the system at
// once (a killed program loses none) and to the disk at most once a second (a power cut
// loses at most the last second). Calls return at once; the work is done in their order.
class CheckWriter {
public:
    struct Events {
        // On the writer's thread: the check an open found, or the fresh one it began (begun).
        std::function<void(std::uint64_t generation, const CheckState &state, bool begun)> opened;
        // On the writer's thread: the kept check a search found for the list.
        std::function<void(std::uint64_t generation, const KeptCheck &check)> found;
        // On the writer's thread: the check cannot be written; told once until the next open.
        std::function<void(const QString &message)> failed;
    };
    static constexpr std::chrono::milliseconds kSyncInterval { 1000 };

    CheckWriter(CheckStore store, Events events);
    // Writes what was handed over, syncs it and ends the thread.
    ~CheckWriter();
    CheckWriter(const CheckWriter &) = delete;
    CheckWriter &operator=(const CheckWriter &) = delete;

    // Continues the check of the comment file (empty: the table never saved), or begins
    // the fresh one when the file has none.
    void open(std::uint64_t generation, const QString &listFile, CheckState fresh);
    void append(QByteArray records);
    // The check in use becomes the check of the comment file it was saved to, with the
    // record that says so; a check that file had is set aside.
    void moveTo(const QString &listFile, QByteArray record, qint64 time);
    // Sets the check in use aside and begins the fresh one in its place.
    void startNew(CheckState fresh, qint64 time);
    // Looks for a kept check of another comment file with the list's devices (found).
    void search(std::uint64_t generation, std::vector<ListedDevice> list);
    // The kept check becomes the check in use, in the place of the one begun by the open,
    // with what was kept in that one since it began; opened tells what it holds.
    void adopt(std::uint64_t generation, const QString &checkFile);
    // Blocks until everything handed over so far is with the system.
    void waitWritten();

private:
    struct Command {
        enum class Kind { Open, Append, MoveTo, StartNew, Search, Adopt } kind = Kind::Append;
        std::uint64_t generation = 0;
        QString listFile {};
        CheckState fresh {};
        QByteArray bytes {};
        qint64 time = 0;
        std::vector<ListedDevice> list {};
    };

    void post(Command command);
    void run();
    void execute(Command &command);
    void openCheck(const Command &command);
    CheckState readOrBegin(const CheckState &fresh);
    void moveCheck(const Command &command);
    void startFresh(const Command &command);
    void adoptCheck(const Command &command);
    void write(QByteArrayView bytes);
    void compact();
    void createFile(const CheckState &state);
    void openForAppend();
    void close();
    void syncIfDue();
    void fail(const QString &reason);

    CheckStore store_;
    Events events_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Command> queue_;
    std::uint64_t posted_ = 0;
    std::uint64_t executed_ = 0;
    bool stopping_ = false;

    // The writer's thread alone uses these.
    QFile file_;
    QString path_;
    qint64 compactAt_ = 0;
    qint64 begunBytes_ = -1; // the size of the check the open began, while it is the one in use
    bool unsynced_ = false;
    bool failureTold_ = false;
    std::chrono::steady_clock::time_point lastSync_ {};

    std::thread thread_;
};

} // namespace orvanel
