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
QList<CorpusComment> corpus()
{
    QFile file(QStringLiteral(ORVANEL_COMMENT_CORPUS));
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

// What the voice says for a reading, as sounds alone: the reading is said as one run of
// kana, so that where its words part (which moves the stress and the sound of a ン before a
// blank) does not count, and the stress marks are dropped.
QString sounds(const QString &reading)
{
    EspeakEngine &engine = EspeakEngine::instance();
    static const QRegularExpression stressAndBlanks(QStringLiteral("[ˈˌ ]"));
    return engine.spokenPhonemes(espeakInput(QString(reading).remove(u' '), engine)).remove(stressAndBlanks);
}

class CommentCorpus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        reading = new KanaReading(KanjiReadings(), QStringLiteral(ORVANEL_SHOP_FLOOR_DICTIONARY));
        comments = corpus();
    }
    static void TearDownTestSuite() { delete reading; }

    static KanaReading *reading;
    static QList<CorpusComment> comments;
};

KanaReading *CommentCorpus::reading = nullptr;
QList<CorpusComment> CommentCorpus::comments;

TEST_F(CommentCorpus, EveryCommentSoundsAsAnEngineerSaysIt)
{
    ASSERT_TRUE(reading->hasDictionary()) << "MeCab's UTF-8 IPA dictionary is not installed";
    ASSERT_TRUE(reading->hasUserDictionary()) << ORVANEL_SHOP_FLOOR_DICTIONARY;
    ASSERT_GE(comments.size(), 300);
    qsizetype asExpected = 0;
    for (const CorpusComment &entry : comments) {
        ASSERT_FALSE(entry.readings.isEmpty()) << entry.comment.toStdString() << " has no reading";
        const QString kana = reading->toKana(entry.comment);
        const QString said = sounds(kana);
        const bool expected = std::any_of(entry.readings.begin(), entry.readings.end(),
            [&](const QString &engineers) { return sounds(engineers) == said; });
        asExpected += expected ? 1 : 0;
        EXPECT_TRUE(expected) << entry.comment.toStdString() << " read as " << kana.toStdString() << " ("
                              << said.toStdString() << "), said " << entry.readings.join(" or ").toStdString()
                              << " (" << sounds(entry.readings.front()).toStdString() << ")";
    }
    std::cout << asExpected << " of " << comments.size() << " comments read as expected\n";
    RecordProperty("readAsExpected", int(asExpected));
    RecordProperty("comments", int(comments.size()));
}

// Every reading reaches the voice as Japanese: no word said in another language, and no
// palatal r with the stray a before o or u.
TEST_F(CommentCorpus, EveryReadingIsSaidInJapaneseAndWithoutTheStrayA)
{
    EspeakEngine &engine = EspeakEngine::instance();
    const QRegularExpression languageSwitch(QStringLiteral("\\([a-z-]+\\)"));
    const QRegularExpression strayA(QStringLiteral("ɽʲˈ?ä(o̞|ɯᵝ)"));
    for (const CorpusComment &entry : comments) {
        const QString kana = reading->toKana(entry.comment);
        const QString said = engine.spokenPhonemes(espeakInput(kana, engine));
        EXPECT_FALSE(said.contains(languageSwitch) || said.contains(strayA))
            << entry.comment.toStdString() << " -> " << kana.toStdString() << " -> " << said.toStdString();
    }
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
