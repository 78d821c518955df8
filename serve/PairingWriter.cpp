/*
 * Passes bytes from callers to one writing thread, and lets a caller wait for the disk when it
 * must. write() leaves the newest bytes in waiting_, run() takes them out and writes them without
 * holding the mutex, and flush() compares handed_ with writtenCount_ to know when its bytes are
 * down. saveOwnerOnly() does the writing unless another function is given.
 */
#include "serve/PairingWriter.h"

#include "core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvanel {

PairingWriter::PairingWriter(QString fileName, Written written, WriteFile writeFile)
    : fileName_(std::move(fileName))
    , written_(std::move(written))
    , writeFile_(writeFile ? std::move(writeFile) : WriteFile(saveOwnerOnly))
    , thread_([this] { run(); })
{
}

PairingWriter::~PairingWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void PairingWriter::write(QByteArray bytes)
{
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(bytes);
        ++handed_;
    }
    wake_.notify_one();
}

void PairingWriter::flush()
{
    std::unique_lock lock(mutex_);
    const std::uint64_t target = handed_;
    hurry_ = true;
    wake_.notify_one();
    done_.wait(lock, [&] { return writtenCount_ >= target; });
    hurry_ = false;
}

// Waits for bytes, then for the rest of the interval since the last write (unless hurried),
// so that whatever is handed over meanwhile goes in the same write.
void PairingWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_.has_value() || stopping_; });
        // Only an empty waiting_ ends the loop, so bytes handed over before the destructor set
        // stopping_ are still written.
        if (!waiting_)
            break;
        wake_.wait_until(lock, lastWrite_ + kInterval, [this] { return hurry_ || stopping_; });
        const QByteArray bytes = std::move(*waiting_);
        waiting_.reset();
        // Taken together with the bytes: if write() raises handed_ from 3 to 4 during the disk
        // write, writtenCount_ becomes 3 and a flush() aiming at 4 waits another round.
        const std::uint64_t handed = handed_;
        lock.unlock();
        const QString failure = writeFile_(fileName_, bytes);
        // Reported before writtenCount_ rises, so flush() returns after the outcome has been
        // passed on.
        written_(failure);
        lock.lock();
        lastWrite_ = std::chrono::steady_clock::now();
        writtenCount_ = handed;
        done_.notify_all();
    }
}

QString saveOwnerOnly(const QString &fileName, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return QStringLiteral("フォルダを作れません");
    const auto write = [&bytes](int fd, const QString &) {
        QFile file;
        return file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered)
                && file.write(bytes) == bytes.size()
            ? QString()
            : file.errorString();
    };
    return replaceFile(fileName, write, QFileDevice::ReadOwner | QFileDevice::WriteOwner).value_or(QString());
}

} // namespace orvanel
