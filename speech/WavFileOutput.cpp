/*
 * Writes speech samples as a WAV file by way of a QSaveFile. open puts down a header with zero
 * data bytes, write appends samples and counts their bytes in dataBytes_, and finish rewrites the
 * header with that count and commits. write and finish need the file that open makes, so open
 * comes first.
 */
#include "speech/WavFileOutput.h"

#include "core/Errors.h"

#include <QSaveFile>
#include <QtEndian>

namespace orvanel {

namespace {

constexpr qint64 kHeaderBytes = 44;
// The RIFF chunk size is 32 bits and counts the header after its first 8 bytes.
constexpr qint64 kLargestData = 0xFFFFFFFFLL - (kHeaderBytes - 8);

void appendLittleEndian32(QByteArray &bytes, quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
}

void appendLittleEndian16(QByteArray &bytes, quint16 value)
{
    const quint16 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
}

QByteArray wavHeader(int sampleRate, qint64 dataBytes)
{
    constexpr quint16 kPcm = 1;
    constexpr quint16 kChannels = 1;
    constexpr quint16 kBytesPerSample = 2;
    QByteArray header;
    header.append("RIFF");
    // 1000 data bytes give 44 - 8 + 1000 = 1036.
    appendLittleEndian32(header, quint32(kHeaderBytes - 8 + dataBytes));
    header.append("WAVEfmt ");
    // Size of the format fields up to "data": 2 + 2 + 4 + 4 + 2 + 2 bytes.
    appendLittleEndian32(header, 16);
    appendLittleEndian16(header, kPcm);
    appendLittleEndian16(header, kChannels);
    appendLittleEndian32(header, quint32(sampleRate));
    appendLittleEndian32(header, quint32(sampleRate * kChannels * kBytesPerSample));
    appendLittleEndian16(header, kChannels * kBytesPerSample);
    appendLittleEndian16(header, 8 * kBytesPerSample);
    header.append("data");
    appendLittleEndian32(header, quint32(dataBytes));
    return header;
}

} // namespace

WavFileOutput::WavFileOutput(QString path)
    : path_(std::move(path))
{
}

WavFileOutput::~WavFileOutput() = default;

void WavFileOutput::open(int sampleRate)
{
    close();
    file_ = std::make_unique<QSaveFile>(path_);
    if (!file_->open(QIODevice::WriteOnly))
        fail();
    sampleRate_ = sampleRate;
    dataBytes_ = 0;
    if (file_->write(wavHeader(sampleRate_, 0)) != kHeaderBytes)
        fail();
}

void WavFileOutput::write(const std::int16_t *samples, std::size_t count)
{
    const qint64 bytes = qint64(count) * qint64(sizeof(std::int16_t));
    // Tested before writing, so the header's 32-bit sizes cannot wrap.
    if (dataBytes_ + bytes > kLargestData)
        throw SpeechError(QStringLiteral("%1 に書き込めません: WAV ファイルは 4 GiB までです").arg(path_));
    // WAV samples are little-endian whatever the machine, so a converted copy is written.
    QByteArray little(bytes, Qt::Uninitialized);
    qToLittleEndian<std::int16_t>(samples, qsizetype(count), little.data());
    if (file_->write(little) != bytes)
        fail();
    dataBytes_ += bytes;
}

void WavFileOutput::finish()
{
    // The new header has the same 44 bytes as the first and covers it exactly; commit comes last
    // because it gives the file its own name.
    if (!file_->seek(0) || file_->write(wavHeader(sampleRate_, dataBytes_)) != kHeaderBytes
        || !file_->commit())
        fail();
}

void WavFileOutput::close() noexcept
{
    file_.reset(); // discards what was not committed
}

void WavFileOutput::fail() const
{
    // Reads the error from file_, so it is called before close drops it.
    throw SpeechError(QStringLiteral("%1 に書き込めません: %2").arg(path_, file_->errorString()));
}

} // namespace orvanel
