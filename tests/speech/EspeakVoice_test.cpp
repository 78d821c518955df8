#include "core/Errors.h"
#include "speech/EspeakEngine.h"
#include "speech/EspeakInput.h"
#include "speech/EspeakVoice.h"
#include "speech/SoundCardOutput.h"
#include "support/Printers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace orvanel {
namespace {

const QString kAnnouncement = QStringLiteral("ゼロ ゴオ ゼロ ゼロ 、オオン");

// Keeps what the voice plays; fails on request.
struct Recording {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
    int opens = 0;
    int closes = 0;
    bool failOpen = false;
    std::size_t failAfterSamples = SIZE_MAX;
};

class MemoryOutput : public PcmOutput {
public:
    explicit MemoryOutput(Recording &recording)
        : recording_(recording)
    {
    }

    void open(int sampleRate) override
    {
        if (recording_.failOpen)
            throw SpeechError(QStringLiteral("no output"));
        recording_.sampleRate = sampleRate;
        recording_.samples.clear();
        ++recording_.opens;
    }
    void write(const std::int16_t *samples, std::size_t count) override
    {
        if (recording_.samples.size() + count > recording_.failAfterSamples)
            throw SpeechError(QStringLiteral("output gone"));
        recording_.samples.insert(recording_.samples.end(), samples, samples + count);
    }
    void finish() override { }
    void close() noexcept override { ++recording_.closes; }

private:
    Recording &recording_;
};

std::vector<std::int16_t> spoken(const QString &text)
{
    Recording recording;
    EspeakVoice voice(std::make_unique<MemoryOutput>(recording));
    voice.speak(text);
    return recording.samples;
}

// The engine adds a little noise of its own, so two syntheses of one text differ by a
// few samples.
void expectSameLength(std::size_t actual, std::size_t expected)
{
    EXPECT_NEAR(double(actual), double(expected), expected / 100.0);
}

double seconds(const std::vector<std::int16_t> &samples)
{
    return double(samples.size()) / EspeakEngine::instance().sampleRate();
}

TEST(EspeakVoice, SpeaksAnAnnouncementInJapanese)
{
    Recording recording;
    EspeakVoice voice(std::make_unique<MemoryOutput>(recording));
    EXPECT_EQ(recording.opens, 1) << "the output is tried once when the voice is made";
    voice.speak(kAnnouncement);

    // Four digits and "on" take about a second and a half.
    EXPECT_EQ(recording.sampleRate, EspeakEngine::instance().sampleRate());
    EXPECT_GT(seconds(recording.samples), 0.8);
    EXPECT_LT(seconds(recording.samples), 4.0);
    const auto [low, high] = std::minmax_element(recording.samples.begin(), recording.samples.end());
    EXPECT_GT(*high - *low, 4000) << "audible, not silence";
    EXPECT_EQ(recording.closes, recording.opens);
}

TEST(EspeakVoice, ReadsAKanjiCommentInKanaAndSpeaksTheTextAsGiven)
{
    Recording recording;
    const EspeakVoice voice(std::make_unique<MemoryOutput>(recording));
    const QString comment = voice.spokenComment(QStringLiteral("搬送ＣＶ起動"));
    EXPECT_EQ(comment, QStringLiteral("ハンソー コンベア キドー"));

    // Unread, the engine says each kanji and the long-vowel mark as English phrases, several
    // times as long.
    const std::vector<std::int16_t> read
        = spoken(QStringLiteral("ゼロ サン ") + comment + QStringLiteral("\r、オフ"));
    const std::vector<std::int16_t> raw = spoken(QStringLiteral("ゼロ サン 搬送ＣＶ起動\r、オフ"));
    EXPECT_GT(raw.size(), 2 * read.size());
}

struct PhonemeCase {
    const char16_t *kana;
    const char16_t *phonemes;
};

void PrintTo(const PhonemeCase &testCase, std::ostream *out)
{
    *out << QString::fromUtf16(testCase.kana).toStdString();
}

// What the voice says, without its stress marks.
QString saidWithoutStress(const QString &kana)
{
    EspeakEngine &engine = EspeakEngine::instance();
    return engine.spokenPhonemes(espeakInput(kana, engine)).remove(u'ˈ').remove(u'ˌ');
}

class VoicePhonemes : public ::testing::TestWithParam<PhonemeCase> { };

// espeak-ng's own phonemes for what the voice is handed: the palatal r with its own vowel,
// long vowels long, the rest of the word as the engine says it.
TEST_P(VoicePhonemes, AreThoseOfTheKana)
{
    EXPECT_EQ(
        saidWithoutStress(QString::fromUtf16(GetParam().kana)), QString::fromUtf16(GetParam().phonemes));
}

INSTANTIATE_TEST_SUITE_P(PalatalR, VoicePhonemes,
    ::testing::Values(PhonemeCase { u"リャ リュ リョ", u"ɽʲä ɽʲɯᵝ ɽʲo̞" },
        PhonemeCase { u"リャー リュー リョー", u"ɽʲää ɽʲɯᵝɯᵝ ɽʲo̞o̞" },
        PhonemeCase { u"りゃく りょこう", u"ɽʲäkɯᵝ ɽʲo̞ko̞ɯᵝ" }, PhonemeCase { u"カンリョー", u"känɽʲo̞o̞" },
        PhonemeCase { u"ゲンテンフッキカンリョー", u"ɡe̞nte̞ũɸɯᵝkkikänɽʲo̞o̞" },
        PhonemeCase { u"デンリュー ザイリョー", u"de̞nɽʲɯᵝɯᵝ zäiɽʲo̞o̞" },
        PhonemeCase { u"ダブリュー", u"däbɯᵝɽʲɯᵝɯᵝ" },
        // The other palatal morae are the engine's own, and right.
        PhonemeCase { u"キョー ショー ジュー ニャ ヒャク ミョー ピョ ビュ ギョ チョ",
            u"kʲo̞o̞ ɕo̞o̞ dʑɯᵝɯᵝ nʲä çäkɯᵝ mʲo̞o̞ pʲo̞ bʲɯᵝ ɡʲo̞ tɕo̞" }));

TEST(EspeakInput, TakesOutTheStrayAAfterThePalatalR)
{
    EXPECT_EQ(withoutStrayA(QStringLiteral("kanr`_j'ao:")), QStringLiteral("kanr`_j'o:"));
    EXPECT_EQ(withoutStrayA(QStringLiteral("r`_ja'oku")), QStringLiteral("r`_j'oku"));
    EXPECT_EQ(withoutStrayA(QStringLiteral("r`_j'aa r`_j'au")), QStringLiteral("r`_j'a r`_j'u"));
    EXPECT_EQ(withoutStrayA(QStringLiteral("r`_j'a ra'o")), QStringLiteral("r`_j'a ra'o")) << "nothing else";
}

// The fault mended: the engine's rules alone say 完了 as "kanrya-o".
TEST(EspeakInput, MendsWhatTheEngineAloneSaysWrongly)
{
    EXPECT_EQ(EspeakEngine::instance().spokenPhonemes(QStringLiteral("カンリョー")).remove(u'ˈ'),
        QStringLiteral("känɽʲäo̞o̞"));
    EXPECT_EQ(espeakInput(QStringLiteral("ハンソー カンリョー、オオン"), EspeakEngine::instance()),
        QStringLiteral("ハンソー [[kanr`_j'o:]]、オオン"));
}

TEST(EspeakInput, GivesThePhonemesOfItsMendAlone)
{
    EXPECT_EQ(
        espeakInput(QStringLiteral("ア[[n]]イ"), EspeakEngine::instance()), QStringLiteral("ア  n  イ"));
}

TEST(EspeakVoice, AFailingOutputEndsSpeakingAndLeavesNothingBehind)
{
    const std::vector<std::int16_t> whole = spoken(kAnnouncement);
    Recording recording;
    EspeakVoice voice(std::make_unique<MemoryOutput>(recording));
    recording.failAfterSamples = whole.size() / 2;
    EXPECT_THROW(voice.speak(kAnnouncement), SpeechError);
    EXPECT_EQ(recording.closes, recording.opens);

    recording.failAfterSamples = SIZE_MAX;
    voice.speak(kAnnouncement);
    expectSameLength(recording.samples.size(), whole.size()); // no rest of the broken one
}

TEST(EspeakVoice, CannotBeMadeWithoutAnOutput)
{
    Recording recording;
    recording.failOpen = true;
    EXPECT_THROW(EspeakVoice(std::make_unique<MemoryOutput>(recording)), SpeechError);
}

// Each write returns once its samples would have been heard, as on a sound card.
class PacedOutput : public MemoryOutput {
public:
    using MemoryOutput::MemoryOutput;
    void open(int sampleRate) override
    {
        MemoryOutput::open(sampleRate);
        sampleRate_ = sampleRate;
    }
    void write(const std::int16_t *samples, std::size_t count) override
    {
        std::this_thread::sleep_for(std::chrono::microseconds(count * 1'000'000 / std::size_t(sampleRate_)));
        MemoryOutput::write(samples, count);
    }

private:
    int sampleRate_ = 1;
};

// The end of the program never waits for an announcement: silenced from another thread,
// the voice stops in the middle of a long one and speaks nothing more.
TEST(EspeakVoice, SilencedItStopsInTheMiddleOfAnAnnouncement)
{
    QString longText;
    for (int i = 0; i < 20; ++i)
        longText += kAnnouncement;
    const std::size_t whole = spoken(longText).size();

    Recording recording;
    EspeakVoice voice(std::make_unique<PacedOutput>(recording));
    std::thread silencer([&voice] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        voice.silence();
    });
    voice.speak(longText);
    silencer.join();
    EXPECT_LT(recording.samples.size(), whole / 5) << seconds(recording.samples) << " s spoken";
    EXPECT_EQ(recording.closes, recording.opens);

    const int opens = recording.opens;
    voice.speak(kAnnouncement);
    EXPECT_EQ(recording.opens, opens) << "a silenced voice speaks no more";
}

// The sound output is chosen by the system: no PulseAudio server here, and ALSA's
// default device given by a configuration of the test's own.
class SoundCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        qputenv("PULSE_SERVER", QFile::encodeName(folder.filePath("no-server")));
    }
    void TearDown() override
    {
        qunsetenv("PULSE_SERVER");
        qunsetenv("ALSA_CONFIG_PATH");
    }

    void useAlsaConfig(const QByteArray &text)
    {
        QFile config(folder.filePath("asound.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(text);
        config.close();
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(config.fileName()));
    }

    QTemporaryDir folder;
};

TEST_F(SoundCard, WithoutADeviceThereIsNoVoice)
{
    useAlsaConfig("pcm.null { type null }\n");
    EXPECT_THROW(makeJapaneseVoice(), SpeechError);
    EXPECT_EQ(japaneseVoiceIfAny(), nullptr) << "the run goes on without speech";
}

TEST_F(SoundCard, PlaysTheWholeAnnouncementOnTheDevice)
{
    const QString played = folder.filePath("played.raw");
    useAlsaConfig("pcm.!default { type file slave.pcm \"null\" format \"raw\" file \""
        + QFile::encodeName(played) + "\" }\npcm.null { type null }\n");
    const std::unique_ptr<Voice> voice = makeJapaneseVoice();
    voice->speak(kAnnouncement);
    expectSameLength(QFileInfo(played).size() / sizeof(std::int16_t), spoken(kAnnouncement).size());
}

} // namespace
} // namespace orvanel
