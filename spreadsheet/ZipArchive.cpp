/*
 * Opens a zip archive straight from bytes in memory and hands out single parts, decompressed,
 * under fixed limits. The constructor sets up libzip's handle over bytes_ and checks the entry
 * count; read() then finds a part by name, decompresses it chunk by chunk through a ZipFile and
 * adds to bytesRead_, which runs on over all reads of one archive. Failures from libzip become
 * ImportError, exceeded limits LimitError.
 */
#include "spreadsheet/ZipArchive.h"

#include "core/Errors.h"

#include <vector>
#include <zip.h>

namespace orvanel {

namespace {

constexpr qint64 kChunkBytes = qint64 { 64 } * 1024;

// Whole mebibytes, rounded down: 1572864 bytes give "1 MiB".
QString mebibytes(qint64 bytes)
{
    return QStringLiteral("%1 MiB").arg(bytes / (qint64 { 1024 } * 1024));
}

ImportError damaged(const char *reason)
{
    return ImportError(
        QStringLiteral("ブックが壊れているため読めません（%1）。").arg(QString::fromUtf8(reason)));
}

// A part opened for reading, closed on every way out.
class ZipFile {
public:
    ZipFile(zip_t *archive, zip_uint64_t index)
        : file_(zip_fopen_index(archive, index, 0))
    {
        if (file_ == nullptr)
            throw damaged(zip_strerror(archive));
    }
    // file_ is never null here, since a constructor that throws leaves no object to destroy.
    ~ZipFile() { zip_fclose(file_); }
    ZipFile(const ZipFile &) = delete;
    ZipFile &operator=(const ZipFile &) = delete;

    // Bytes read into the buffer: 0 at the end. A CRC-32 that does not match is found at
    // the end of the part.
    qint64 read(char *buffer, qint64 size)
    {
        const zip_int64_t count = zip_fread(file_, buffer, zip_uint64_t(size));
        if (count < 0)
            throw damaged(zip_file_strerror(file_));
        return count;
    }

private:
    zip_file_t *file_;
};

} // namespace

ZipArchive::ZipArchive(QByteArray bytes, const SpreadsheetLimits &limits)
    : bytes_(std::move(bytes))
    , limits_(limits)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source
        = zip_source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, &error);
    if (source != nullptr)
        zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (zip_ == nullptr) {
        // A failed open leaves the source with the caller; a successful one hands it to zip_,
        // which then frees it.
        zip_source_free(source);
        // The text belongs to the error, so the exception has to be built before zip_error_fini.
        const ImportError failure = damaged(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw failure;
    }
    zip_error_fini(&error);
    if (zip_get_num_entries(zip_, 0) > limits_.zipEntries) {
        // The destructor does not run when the constructor throws, so the handle is released here.
        zip_discard(zip_);
        throw LimitError(
            QStringLiteral("ブックの部品が %1 を超えるため読めません。").arg(limits_.zipEntries));
    }
}

ZipArchive::~ZipArchive()
{
    zip_discard(zip_);
}

bool ZipArchive::contains(const QString &name) const
{
    return zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

std::optional<QByteArray> ZipArchive::read(const QString &name)
{
    const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return std::nullopt;
    const auto tooLarge = [&] {
        return LimitError(
            QStringLiteral("ブックの部品 %1 は展開すると %2 を超えるため読めません（全部で %3 まで）。")
                .arg(name, mebibytes(limits_.partBytes), mebibytes(limits_.totalBytes)));
    };
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A declared size beyond the limit ends the read before anything is decompressed. A smaller or
    // absent one proves nothing and leaves the decision to the loop.
    if (zip_stat_index(zip_, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0
        && stat.size > zip_uint64_t(limits_.partBytes))
        throw tooLarge();
    ZipFile file(zip_, zip_uint64_t(index));
    QByteArray part;
    std::vector<char> chunk(kChunkBytes);
    // The header's size may lie: what is read counts.
    for (;;) {
        const qint64 count = file.read(chunk.data(), kChunkBytes);
        if (count == 0)
            return part;
        bytesRead_ += count;
        // Checked before the append, so the part never grows beyond partBytes; a count that lands
        // exactly on a limit still passes.
        if (part.size() + count > limits_.partBytes || bytesRead_ > limits_.totalBytes)
            throw tooLarge();
        part.append(chunk.data(), count);
    }
}

} // namespace orvanel
