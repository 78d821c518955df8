#pragma once

#include <cstddef>
#include <cstdint>

namespace orvanel {

// Where a voice's samples go: signed 16-bit mono at the engine's rate. Each failure
// throws SpeechError.
class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    virtual void open(int sampleRate) = 0;
    virtual void write(const std::int16_t *samples, std::size_t count) = 0;
    // Returns once everything written has been heard.
    virtual void finish() = 0;
    virtual void close() noexcept = 0;
    // From another thread: drops the sound that waits to be played, so that a write or a
    // finish under way returns soon.
    virtual void cut() noexcept { }
};

} // namespace orvanel
