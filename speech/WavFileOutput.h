#pragma once

#include "speech/PcmOutput.h"

#include <QString>
#include <memory>

class QSaveFile;

namespace orvanel {

// A WAV file in place of the sound output: 16-bit mono PCM at the engine's rate. The file
// is written under a temporary name and takes its own only when the text has been spoken
// whole, so a failure never leaves a broken file or spoils one that was there.
class WavFileOutput : public PcmOutput {
public:
    explicit WavFileOutput(QString path);
    ~WavFileOutput() override;
    WavFileOutput(const WavFileOutput &) = delete;
    WavFileOutput &operator=(const WavFileOutput &) = delete;

    void open(int sampleRate) override;
    void write(const std::int16_t *samples, std::size_t count) override;
    void finish() override;
    void close() noexcept override;

private:
    [[noreturn]] void fail() const;

    QString path_;
    std::unique_ptr<QSaveFile> file_;
    int sampleRate_ = 0;
    qint64 dataBytes_ = 0;
};

} // namespace orvanel
