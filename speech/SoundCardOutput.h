#pragma once

#include "speech/PcmOutput.h"

#include <QString>
#include <mutex>

struct audio_object;

namespace orvanel {

// The machine's sound output (PulseAudio when a server runs, ALSA's default device
// otherwise). The device is held only from open to close, so other programs can use it
// between announcements.
class SoundCardOutput : public PcmOutput {
public:
    SoundCardOutput();
    ~SoundCardOutput() override;
    SoundCardOutput(const SoundCardOutput &) = delete;
    SoundCardOutput &operator=(const SoundCardOutput &) = delete;

    void open(int sampleRate) override;
    void write(const std::int16_t *samples, std::size_t count) override;
    void finish() override;
    void close() noexcept override;
    void cut() noexcept override;

private:
    [[noreturn]] void fail(const QString &what, int error) const;

    audio_object *device_;
    // Guards opening and closing against a cut from another thread.
    std::mutex openMutex_;
    bool open_ = false;
};

} // namespace orvanel
