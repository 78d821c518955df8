#include "speech/EspeakEngine.h"
#include "speech/EspeakInput.h"
#include "speech/KanaReading.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <iostream>

namespace orvanel {
namespace {

// A comment of a typical I/O list with how an engineer says it; a second reading where an
// engineer accepts both.
struct CorpusComment {
    QString comment;
    QStringList readings;
};

// One comment a line: the comment, a TAB, its reading and maybe a TAB and another reading;
// lines starting with "# " name the groups.
QList<CorpusComment> corpus(const char *name)
{
    QFile file(QStringLiteral(ORVANEL_COMMENT_CORPORA "/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<CorpusComment> comments;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(QStringLiteral("# ")))
            continue;
        QStringList fields = line.split(u'\t');
        const QString comment = fields.takeFirst();
        comments.append({ comment, fields });
    }
    return comments;
}

// What the voice says for a reading handed to it as the program hands it, blanks and all
// (a blank after ッ or ン changes the sound), in IPA.
QString phonemes(const QString &reading)
{
    EspeakEngine &engine = EspeakEngine::instance();
    return engine.spokenPhonemes(espeakInput(reading, engine));
}

// The phonemes as sounds alone: the stress marks and the blanks between the words said are
// dropped.
QString sounds(QString phonemes)
{
    static const QRegularExpression stressAndBlanks(QStringLiteral("[ˈˌ ]"));
    return phonemes.remove(stressAndBlanks);
}

// The comments of a corpus that do not sound as an engineer says them, each with what was
// read and said. Every reading the program makes must also reach the voice as Japanese: no
// word said in another language, and no palatal r with the stray a before o or u.
QStringList misread(const KanaReading &reading, const QList<CorpusComment> &comments)
{
    static const QRegularExpression languageSwitch(QStringLiteral("\\([a-z-]+\\)"));
    static const QRegularExpression strayA(QStringLiteral("ɽʲˈ?ä(o̞|ɯᵝ)"));
    QStringList misses;
    for (const CorpusComment &entry : comments) {
        const QString kana = reading.toKana(entry.comment);
        const QString voiced = phonemes(kana);
        EXPECT_FALSE(voiced.contains(languageSwitch) || voiced.contains(strayA))
            << entry.comment.toStdString() << " -> " << kana.toStdString() << " -> " << voiced.toStdString();
        const QString said = sounds(voiced);
        if (std::none_of(entry.readings.begin(), entry.readings.end(),
                [&](const QString &engineers) { return sounds(phonemes(engineers)) == said; }))
            misses << entry.comment + QStringLiteral(" read as ") + kana + QStringLiteral(" (") + said
                    + QStringLiteral("), said ") + entry.readings.join(QStringLiteral(" or "))
                    + QStringLiteral(" (") + sounds(phonemes(entry.readings.front())) + u')';
    }
    return misses;
}

class CommentCorpus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        reading = new KanaReading(KanjiReadings(), QStringLiteral(ORVANEL_SHOP_FLOOR_DICTIONARY));
    }
    static void TearDownTestSuite() { delete reading; }

    void SetUp() override
    {
        ASSERT_TRUE(reading->hasDictionary()) << "MeCab's UTF-8 IPA dictionary is not installed";
        ASSERT_TRUE(reading->hasUserDictionary()) << ORVANEL_SHOP_FLOOR_DICTIONARY;
    }

    // Reads the corpus, prints how many of its comments read as expected and returns the
    // others.
    static QStringList readAndCount(const char *name, qsizetype atLeast)
    {
        const QList<CorpusComment> comments = corpus(name);
        EXPECT_GE(comments.size(), atLeast) << name;
        for (const CorpusComment &entry : comments)
            EXPECT_FALSE(entry.readings.isEmpty()) << entry.comment.toStdString() << " has no reading";
        QStringList misses = misread(*reading, comments);
        std::cout << name << ": " << comments.size() - misses.size() << " of " << comments.size()
                  << " comments read as expected\n";
        return misses;
    }

    static KanaReading *reading;
};

KanaReading *CommentCorpus::reading = nullptr;

// The comments the reading rules and the shop-floor dictionary were written for; each
// comment's reading is also said in Japanese alone, as in the held-out part.
TEST_F(CommentCorpus, EveryTunedCommentSoundsAsAnEngineerSaysIt)
{
    for (const auto &[name, atLeast] :
        { std::pair { "io-comments.txt", 400 }, { "trade-comments.txt", 800 } })
        for (const QString &miss : readAndCount(name, atLeast))
            ADD_FAILURE() << name << ": " << miss.toStdString();
}

// The held-out comments measure how the program reads words that no rule was written for:
// at least 95 % of them must read as expected. The misses are printed, never mended one
// by one.
TEST_F(CommentCorpus, NineteenOfTwentyHeldOutCommentsSoundAsAnEngineerSaysThem)
{
    const qsizetype comments = corpus("trade-comments-held-out.txt").size();
    const QStringList misses = readAndCount("trade-comments-held-out.txt", 200);
    for (const QString &miss : misses)
        std::cout << "  held out, " << miss.toStdString() << '\n';
    EXPECT_GE(double(comments - misses.size()) / double(comments), 0.95);
}

// The unread text, as the voice got it before the reading stage, is what the test tells
// apart.
TEST(CommentCorpusVoice, AloneSwitchesLanguageOnTheRawComments)
{
    EspeakEngine &engine = EspeakEngine::instance();
    EXPECT_TRUE(engine.spokenPhonemes(QStringLiteral("搬送ＣＶ起動")).contains(QStringLiteral("(en)")));
    EXPECT_TRUE(engine.spokenPhonemes(QStringLiteral("ハンソーCVキドー")).contains(QStringLiteral("(en)")));
}

} // namespace
} // namespace orvanel
