/*
 * Checks the WAV file that speech is written to, once through a real espeak voice and once by
 * driving the output directly. The first test reads the header byte by byte and then has Python's
 * wave module judge the same file. The others cover failure: a place that can't be written is
 * reported when the voice is made, and unfinished speech leaves an earlier file untouched.
 */
#include "core/Errors.h"
#include "speech/EspeakEngine.h"
#include "speech/EspeakVoice.h"
#include "speech/WavFileOutput.h"
#include "support/PythonCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The caller must make sure that four bytes exist from the given offset; nothing is checked here.
quint32 littleEndian32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 littleEndian16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

class WavFile : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test works with a folder
    // that was not made.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QTemporaryDir folder;
};

TEST_F(WavFile, HoldsTheSpokenTextAsPcmWithACorrectHeader)
{
    const QString path = folder.filePath("comment.wav");
    EspeakVoice voice(std::make_unique<WavFileOutput>(path));
    EXPECT_FALSE(QFileInfo::exists(path)) << "making the voice only tries the place";
    voice.speak(QStringLiteral("ハンソー シーブイ キドー"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    // The header takes 44 bytes, so anything longer holds samples. This must stop the test on
    // failure, as the fixed offsets below need those bytes.
    ASSERT_GT(wav.size(), 44);
    EXPECT_EQ(wav.first(4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes, the tag and the size field.
    EXPECT_EQ(littleEndian32(wav, 4), quint32(wav.size() - 8));
    EXPECT_EQ(wav.sliced(8, 8), "WAVEfmt ");
    EXPECT_EQ(littleEndian32(wav, 16), 16u);
    EXPECT_EQ(littleEndian16(wav, 20), 1) << "PCM";
    EXPECT_EQ(littleEndian16(wav, 22), 1) << "mono";
    const int rate = EspeakEngine::instance().sampleRate();
    EXPECT_EQ(littleEndian32(wav, 24), quint32(rate));
    // Bytes per second: one channel of 2-byte samples, so 22050 samples a second would give 44100.
    EXPECT_EQ(littleEndian32(wav, 28), quint32(rate * 2));
    EXPECT_EQ(littleEndian16(wav, 32), 2);
    EXPECT_EQ(littleEndian16(wav, 34), 16);
    EXPECT_EQ(wav.sliced(36, 4), "data");
    EXPECT_EQ(littleEndian32(wav, 40), quint32(wav.size() - 44));

    // Python's reader of WAV files agrees: about two seconds of audible sound.
    const QByteArray facts
        = test::runPython(QStringLiteral("import array, sys, wave\n"
                                         "w = wave.open(sys.argv[1])\n"
                                         "a = array.array('h', w.readframes(w.getnframes()))\n"
                                         "print(w.getnchannels(), w.getsampwidth(), "
                                         "round(w.getnframes() / w.getframerate(), 1), "
                                         "max(a) - min(a) > 4000)"),
            {}, { path });
    // Channels, bytes per sample, length in seconds, and whether the samples spread over more than
    // 4000, which silence would not.
    const QList<QByteArray> fields = facts.trimmed().split(' ');
    ASSERT_EQ(fields.size(), 4) << facts.toStdString();
    EXPECT_EQ(fields[0], "1");
    EXPECT_EQ(fields[1], "2");
    EXPECT_GT(fields[2].toDouble(), 1.0);
    EXPECT_LT(fields[2].toDouble(), 4.0);
    EXPECT_EQ(fields[3], "True");
}

TEST_F(WavFile, AnUnwritablePlaceStopsTheVoiceBeingMadeAndNamesTheFile)
{
    // The folder "missing" is never made, so the file can't be created in it.
    const QString path = folder.filePath("missing/comment.wav");
    try {
        EspeakVoice voice(std::make_unique<WavFileOutput>(path));
        FAIL() << "a voice was made";
    } catch (const SpeechError &error) {
        EXPECT_TRUE(error.message().startsWith(path + QStringLiteral(" に書き込めません: ")))
            << error.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(WavFile, AFailureWhileSpeakingLeavesTheOldFileAsItWas)
{
    const QString path = folder.filePath("comment.wav");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    WavFileOutput output(path);
    output.open(22050);
    const std::int16_t samples[] = { 1, 2, 3 };
    // Three samples are written and the output is closed with nothing else called. That must not
    // count as finished speech, so the old content has to survive.
    output.write(samples, 3);
    output.close();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

} // namespace
} // namespace orvanel
