#include "speech/SoundCardOutput.h"

#include "core/Errors.h"

#include <pcaudiolib/audio.h>

namespace orvanel {

SoundCardOutput::SoundCardOutput()
    : device_(create_audio_device_object(nullptr, "Orvanel", "Announcement"))
{
    if (!device_)
        throw SpeechError(QStringLiteral("音声出力がありません"));
}

SoundCardOutput::~SoundCardOutput()
{
    close();
    audio_object_destroy(device_);
}

void SoundCardOutput::open(int sampleRate)
{
    close();
    if (const int error = audio_object_open(device_, AUDIO_OBJECT_FORMAT_S16LE, sampleRate, 1))
        fail(QStringLiteral("音声出力を開けません"), error);
    open_ = true;
}

void SoundCardOutput::write(const std::int16_t *samples, std::size_t count)
{
    if (const int error = audio_object_write(device_, samples, count * sizeof(std::int16_t)))
        fail(QStringLiteral("音声出力に書き込めません"), error);
}

void SoundCardOutput::finish()
{
    if (const int error = audio_object_drain(device_))
        fail(QStringLiteral("音声出力で再生できません"), error);
}

void SoundCardOutput::close() noexcept
{
    if (open_)
        audio_object_close(device_);
    open_ = false;
}

void SoundCardOutput::fail(const QString &what, int error) const
{
    const char *reason = audio_object_strerror(device_, error);
    throw SpeechError(
        QStringLiteral("%1: %2").arg(what, reason ? QString::fromLocal8Bit(reason) : QString::number(error)));
}

} // namespace orvanel
