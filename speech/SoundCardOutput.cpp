#include "speech/SoundCardOutput.h"

#include "core/Errors.h"
#include "core/Logging.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>
#include <pcaudiolib/audio.h>

namespace orvanel {

namespace {

// ALSA prints its errors on standard error unless told otherwise: on a machine without a
// sound card that is a screenful at every start, for speech that is meant to fail quietly.
// They go to the speech log instead.
void logAlsaError(const char *file, int line, const char *function, int error, const char *format, ...)
{
    if (!lcSpeech().isInfoEnabled())
        return;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // The analyzer does not see va_start initialise the list here, a known false report.
    std::vsnprintf(text, sizeof text, format, arguments); // NOLINT(clang-analyzer-valist.Uninitialized)
    va_end(arguments);
    qCInfo(lcSpeech).nospace() << "ALSA " << file << ':' << line << ' ' << function << ": " << text
                               << (error != 0 ? ": " : "") << (error != 0 ? snd_strerror(error) : "");
}

audio_object *createQuietDevice()
{
    snd_lib_error_set_handler(logAlsaError);
    return create_audio_device_object(nullptr, "Orvanel", "Announcement");
}

} // namespace

SoundCardOutput::SoundCardOutput()
    : device_(createQuietDevice())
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
    const std::lock_guard lock(openMutex_);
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
    const std::lock_guard lock(openMutex_);
    if (open_)
        audio_object_close(device_);
    open_ = false;
}

// From the silencing thread, as espeak-ng's own cancel flushes its output.
void SoundCardOutput::cut() noexcept
{
    const std::lock_guard lock(openMutex_);
    if (open_)
        audio_object_flush(device_);
}

void SoundCardOutput::fail(const QString &what, int error) const
{
    const char *reason = audio_object_strerror(device_, error);
    throw SpeechError(
        QStringLiteral("%1: %2").arg(what, reason ? QString::fromLocal8Bit(reason) : QString::number(error)));
}

} // namespace orvanel
