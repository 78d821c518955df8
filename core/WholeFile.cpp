#include "core/WholeFile.h"

#include "core/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orvanel {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd_; }
    // Closes now, as a failing close can mean lost data; returns errno or 0.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// A pipe, a device or a socket has no errno of its own: the system would block on it,
// read it without end, or replace it.
constexpr int kNotRegular = -1;

QString reasonText(int error)
{
    return error == kNotRegular ? QStringLiteral("通常のファイルではありません") : qt_error_string(error);
}

// Why a file of this kind is refused: 0 for a regular file.
int kindError(mode_t mode)
{
    if (S_ISREG(mode))
        return 0;
    return S_ISDIR(mode) ? EISDIR : kNotRegular;
}

FileOpenError openError(const QString &fileName, int error)
{
    return FileOpenError(QStringLiteral("ファイル ") + fileName + QStringLiteral(" は開けません。 ")
        + reasonText(error) + u' ');
}

FileCreateError createError(const QString &fileName, const QString &reason)
{
    return FileCreateError(
        QStringLiteral("ファイル \"") + fileName + QStringLiteral("\" を作成できません。 ") + reason);
}

FileCreateError createError(const QString &fileName, int error)
{
    return createError(fileName, reasonText(error));
}

// "64 MB", "256 KB", "100 バイト": the largest unit the limit is a whole number of.
QString sizeText(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0)
        return QStringLiteral("%1 MB").arg(bytes / (kKiB * kKiB));
    if (bytes >= kKiB && bytes % kKiB == 0)
        return QStringLiteral("%1 KB").arg(bytes / kKiB);
    return QStringLiteral("%1 バイト").arg(bytes);
}

LimitError tooLarge(const QString &fileName, qint64 maxBytes)
{
    return LimitError(QStringLiteral("ファイル ") + fileName
        + QStringLiteral(" は大きすぎて読めません。上限は ") + sizeText(maxBytes) + QStringLiteral(" です"));
}

// Reads until end of file; more than maxBytes throws.
QByteArray readAll(int fd, qint64 sizeHint, const QString &fileName, qint64 maxBytes)
{
    QByteArray bytes(qsizetype(std::min(sizeHint, maxBytes) + 1), Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes)
                throw tooLarge(fileName, maxBytes);
            bytes.resize(qsizetype(std::min<qint64>(qint64(used) * 2, maxBytes + 1)));
        }
        const ssize_t count = ::read(fd, bytes.data() + used, std::size_t(bytes.size() - used));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw openError(fileName, errno);
        if (count == 0)
            break;
        used += count;
    }
    if (used > maxBytes)
        throw tooLarge(fileName, maxBytes);
    bytes.resize(used);
    return bytes;
}

int writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t count = ::write(fd, data, std::size_t(left));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        data += count;
        left -= count;
    }
    return 0;
}

// The file a name stands for: a symbolic link is followed, so that the link survives.
QString resolvedTarget(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isSymLink())
        return fileName;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? fileName : target;
}

struct TemporaryFile {
    QByteArray path;
    int fd;
};

// A new file next to the target, created with the usual permissions (mode 0666 less
// the umask). Returns fd -1 and errno set when none can be created.
TemporaryFile createTemporaryNextTo(const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral("/.orvanel-%1.tmp")
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        QByteArray path = QFile::encodeName(folder + name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return { std::move(path), fd };
    }
    return { {}, -1 };
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    constexpr std::pair<QFileDevice::Permission, mode_t> kBits[] = { { QFileDevice::ReadOwner, S_IRUSR },
        { QFileDevice::WriteOwner, S_IWUSR }, { QFileDevice::ExeOwner, S_IXUSR },
        { QFileDevice::ReadGroup, S_IRGRP }, { QFileDevice::WriteGroup, S_IWGRP },
        { QFileDevice::ExeGroup, S_IXGRP }, { QFileDevice::ReadOther, S_IROTH },
        { QFileDevice::WriteOther, S_IWOTH }, { QFileDevice::ExeOther, S_IXOTH } };
    mode_t mode = 0;
    for (const auto &[permission, bit] : kBits)
        if (permissions.testFlag(permission))
            mode |= bit;
    return mode;
}

// How a replacement failed: errno, or the writer's own reason.
struct Failure {
    int error = 0;
    QString reason;

    bool failed() const { return error != 0 || !reason.isEmpty(); }
    QString text() const { return reason.isEmpty() ? reasonText(error) : reason; }
};

// Fills the temporary file, puts it in the target's place and syncs the folder. The old
// file's permissions are kept as a courtesy.
Failure replaceThrough(TemporaryFile &temporary, const QByteArray &target, const FileWriter &write,
    std::optional<QFileDevice::Permissions> permissions)
{
    Descriptor file(temporary.fd);
    struct stat old { };
    if (permissions)
        ::fchmod(file.get(), modeOf(*permissions));
    else if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(file.get(), old.st_mode & 07777);
    if (QString reason = write(file.get(), QFile::decodeName(temporary.path)); !reason.isEmpty())
        return { 0, reason };
    if (::fsync(file.get()) != 0)
        return { errno, {} };
    if (const int error = file.close())
        return { error, {} };
    if (::rename(temporary.path.constData(), target.constData()) != 0)
        return { errno, {} };
    syncFolder(QFileInfo(QFile::decodeName(target)).absolutePath());
    return {};
}

QString writeBytes(int fd, QByteArrayView bytes)
{
    const int error = writeAll(fd, bytes);
    return error == 0 ? QString() : qt_error_string(error);
}

// The folder refuses a new file, but the file itself may still be writable.
bool folderRefusesNewFiles(int error)
{
    return error == EACCES || error == EPERM;
}

// Overwrites the file in place, for a folder where no temporary file can be made. Writing
// over the old bytes before cutting the file to length needs no more space than the two
// contents together, but a failure midway leaves a mix of old and new bytes: the message
// says so.
void writeInPlace(const QString &fileName, const QByteArray &target, QByteArrayView bytes)
{
    Descriptor file(::open(target.constData(), O_WRONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw createError(fileName, errno);
    int error = writeAll(file.get(), bytes);
    if (error == 0 && ::ftruncate(file.get(), bytes.size()) != 0)
        error = errno;
    if (error == 0 && ::fsync(file.get()) != 0)
        error = errno;
    if (error == 0)
        error = file.close();
    if (error != 0)
        throw FileCreateError(QStringLiteral("ファイル \"") + fileName
            + QStringLiteral("\" の書き込みが途中で失敗しました。ファイルの内容は不完全です。 ")
            + qt_error_string(error));
}

} // namespace

QByteArray readWholeFile(const QString &fileName, qint64 maxBytes)
{
    const QByteArray path = QFile::encodeName(fileName);
    // A device is refused before it is opened, as opening some has effects of its own;
    // non-blocking and checked again once open, so that no swap of the file can hold the
    // program on a named pipe.
    struct stat info { };
    if (::stat(path.constData(), &info) == 0)
        if (const int error = kindError(info.st_mode))
            throw openError(fileName, error);
    Descriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        throw openError(fileName, errno);
    if (::fstat(file.get(), &info) != 0)
        throw openError(fileName, errno);
    if (const int error = kindError(info.st_mode))
        throw openError(fileName, error);
    if (info.st_size > maxBytes)
        throw tooLarge(fileName, maxBytes);
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return readAll(file.get(), info.st_size, fileName, maxBytes);
}

void syncFolder(const QString &folder)
{
    Descriptor handle(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() >= 0)
        ::fsync(handle.get());
}

std::optional<QString> replaceFile(
    const QString &fileName, const FileWriter &write, std::optional<QFileDevice::Permissions> permissions)
{
    const QString targetName = resolvedTarget(fileName);
    const QByteArray target = QFile::encodeName(targetName);
    struct stat existing { };
    if (::stat(target.constData(), &existing) == 0)
        if (const int error = kindError(existing.st_mode))
            return reasonText(error);
    TemporaryFile temporary = createTemporaryNextTo(targetName);
    if (temporary.fd < 0)
        return qt_error_string(errno);
    const Failure failure = replaceThrough(temporary, target, write, permissions);
    if (!failure.failed())
        return std::nullopt;
    ::unlink(temporary.path.constData());
    return failure.text();
}

void writeWholeFile(const QString &fileName, QByteArrayView bytes)
{
    const QString targetName = resolvedTarget(fileName);
    const QByteArray target = QFile::encodeName(targetName);
    struct stat existing { };
    if (::stat(target.constData(), &existing) == 0)
        if (const int error = kindError(existing.st_mode))
            throw createError(fileName, error);
    TemporaryFile temporary = createTemporaryNextTo(targetName);
    if (temporary.fd < 0) {
        const int error = errno;
        if (folderRefusesNewFiles(error) && QFileInfo(targetName).isFile()) {
            writeInPlace(fileName, target, bytes);
            return;
        }
        throw createError(fileName, error);
    }
    const Failure failure = replaceThrough(
        temporary, target, [bytes](int fd, const QString &) { return writeBytes(fd, bytes); }, std::nullopt);
    if (failure.failed()) {
        ::unlink(temporary.path.constData());
        throw createError(fileName, failure.text());
    }
}

} // namespace orvanel
