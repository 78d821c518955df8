#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace orvanel {

// Writes the pairings file from a thread of its own, so that neither the window nor the
// server waits for the disk. Only the newest bytes handed over are written, at most once a
// while: a flood of changes costs one write per interval, not one each.
class PairingWriter {
public:
    // Replaces the file with the bytes; returns why it could not, or an empty text.
    using WriteFile = std::function<QString(const QString &fileName, const QByteArray &bytes)>;
    // On the writer's thread, after each write: why it failed, or an empty text.
    using Written = std::function<void(const QString &failure)>;
    static constexpr std::chrono::milliseconds kInterval { 1000 };

    PairingWriter(QString fileName, Written written, WriteFile writeFile = {});
    // Writes what waits, then ends the thread.
    ~PairingWriter();
    PairingWriter(const PairingWriter &) = delete;
    PairingWriter &operator=(const PairingWriter &) = delete;

    // Returns at once; the bytes take the place of any that wait.
    void write(QByteArray bytes);
    // Writes what waits without waiting for the interval, and returns once it is written.
    void flush();

private:
    void run();

    QString fileName_;
    Written written_;
    WriteFile writeFile_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::optional<QByteArray> waiting_;
    std::uint64_t handed_ = 0; // how many bytes were handed over, and how many of them written
    std::uint64_t writtenCount_ = 0;
    bool hurry_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point lastWrite_ {};

    std::thread thread_;
};

// Replaces the file whole and on disk (replaceFile), readable by its owner only, making its
// folder when needed; returns why it could not, or an empty text.
QString saveOwnerOnly(const QString &fileName, const QByteArray &bytes);

} // namespace orvanel
