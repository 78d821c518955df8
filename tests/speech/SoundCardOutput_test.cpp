/*
 * Checks that opening the sound card output with no sound device and no sound server ends in a
 * SpeechError and leaves standard error empty. The test points the sound libraries at paths in a
 * temporary folder through the environment, sends descriptor 2 to a file while it opens the
 * output, then reads that file back before judging the result.
 */
#include "core/Errors.h"
#include "speech/SoundCardOutput.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvanel {
namespace {

// While it lives, what the process writes to standard error goes to a file.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(const QString &fileName)
        : file_(fileName)
    {
        // Text still waiting in stdio's buffer belongs to the time before the capture; unflushed,
        // it would land in the file.
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        if (file_.open(QIODevice::ReadWrite | QIODevice::Truncate))
            ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    QByteArray text()
    {
        // Restoring first pushes buffered text into the file, so the reading is complete.
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        // Marks the descriptor as given back, so the destructor does nothing after text().
        saved_ = -1;
    }

    QFile file_;
    int saved_ = -1;
};

// Without a sound output, speech fails quietly: the sound library prints nothing.
TEST(SoundCardOutput, AMissingDevicePrintsNothingOnStandardError)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile config(folder.filePath(QStringLiteral("asound.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly)); // no default device at all
    config.close();
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(config.fileName()));
    qputenv("PULSE_SERVER", QFile::encodeName(folder.filePath(QStringLiteral("no-server"))));

    StandardErrorCapture standardError(folder.filePath(QStringLiteral("stderr.txt")));
    bool failed = false;
    try {
        SoundCardOutput output;
        output.open(22050);
    } catch (const SpeechError &) {
        failed = true;
    }
    const QByteArray printed = standardError.text();
    qunsetenv("ALSA_CONFIG_PATH");
    qunsetenv("PULSE_SERVER");
    EXPECT_TRUE(failed);
    EXPECT_EQ(printed.toStdString(), "");
}

} // namespace
} // namespace orvanel
