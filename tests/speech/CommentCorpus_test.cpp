#include "speech/EspeakEngine.h"
#include "speech/KanaReading.h"

#include <QFile>
#include <QRegularExpression>
#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The comments of a typical I/O list, one a line; lines starting with # name the groups.
QStringList corpus()
{
    QFile file(QStringLiteral(ORVANEL_COMMENT_CORPUS));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList comments;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            comments << line;
    return comments;
}

// What espeak-ng's Japanese voice makes of the text, clause by clause. A word it reads in
// another language is wrapped in that language's name: (en)dZ'ap@ni:z(ja)l'et@.
QString phonemes(const QString &text)
{
    EspeakEngine::instance();
    const QByteArray utf8 = text.toUtf8();
    const void *cursor = utf8.constData();
    QString all;
    while (cursor)
        all += QString::fromUtf8(espeak_TextToPhonemes(&cursor, espeakCHARS_UTF8, 0)) + u' ';
    return all;
}

bool onlyKana(const QString &text)
{
    for (const char32_t character : text.toUcs4()) {
        const bool kana = (character >= U'ぁ' && character <= U'ゖ')
            || (character >= U'ァ' && character <= U'ヺ') || character == U'ー';
        if (!kana && character != U' ' && character != U'、' && character != U'。')
            return false;
    }
    return true;
}

TEST(CommentCorpus, EveryCommentIsHeardAsJapanese)
{
    const KanaReading reading;
    ASSERT_TRUE(reading.hasDictionary()) << "MeCab's UTF-8 IPA dictionary is not installed";
    const QStringList comments = corpus();
    ASSERT_GE(comments.size(), 150);
    const QRegularExpression languageSwitch(QStringLiteral("\\([a-z-]+\\)"));
    for (const QString &comment : comments) {
        const QString kana = reading.toKana(comment);
        const QString spoken = phonemes(kana);
        EXPECT_FALSE(kana.isEmpty()) << comment.toStdString();
        EXPECT_TRUE(onlyKana(kana)) << comment.toStdString() << " -> " << kana.toStdString();
        EXPECT_FALSE(spoken.contains(languageSwitch))
            << comment.toStdString() << " -> " << kana.toStdString() << " -> " << spoken.toStdString();
    }
}

// The unread text, as the voice got it before the reading stage, is what the test tells
// apart.
TEST(CommentCorpus, TheVoiceAloneSwitchesLanguageOnTheRawComments)
{
    EXPECT_TRUE(phonemes(QStringLiteral("搬送ＣＶ起動")).contains(QStringLiteral("(en)")));
    EXPECT_TRUE(phonemes(QStringLiteral("ハンソーCVキドー")).contains(QStringLiteral("(en)")));
}

} // namespace
} // namespace orvanel
