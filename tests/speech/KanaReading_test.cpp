#include "speech/KanaReading.h"
#include "support/Printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace orvanel {
namespace {

struct KanaCase {
    const char16_t *comment;
    const char16_t *kana;
};

void PrintTo(const KanaCase &testCase, std::ostream *out)
{
    *out << test::caseText(testCase.comment);
}

class KanaReadings : public ::testing::TestWithParam<KanaCase> {
protected:
    static void SetUpTestSuite() { reading = new KanaReading; }
    static void TearDownTestSuite() { delete reading; }
    static KanaReading *reading;
};

KanaReading *KanaReadings::reading = nullptr;

TEST_P(KanaReadings, ReadEveryPartOfACommentInJapanese)
{
    ASSERT_TRUE(reading->hasDictionary()) << "MeCab's UTF-8 IPA dictionary is not installed";
    EXPECT_EQ(reading->toKana(QString::fromUtf16(GetParam().comment)), QString::fromUtf16(GetParam().kana));
}

INSTANTIATE_TEST_SUITE_P(Comments, KanaReadings,
    ::testing::Values(KanaCase { u"搬送モーター起動", u"ハンソー モーター キドー" },
        KanaCase { u"搬送ＣＶ起動", u"ハンソー シーブイ キドー" },
        KanaCase { u"ワークの有無", u"ワークノ ウム" },
        KanaCase { u"吸着SOL ON", u"キューチャク エスオーエル オン" },
        KanaCase { u"シリンダ1 前進端", u"シリンダ イチ ゼンシンタン" },
        KanaCase { u"モーター M12 正転", u"モーター エム ジューニ セイテン" },
        KanaCase { u"X軸-OT", u"エックス ジク マイナス オーティー" },
        KanaCase { u"シリンダ①上昇端", u"シリンダ イチ ジョーショータン" },
        KanaCase { u"異常①②", u"イジョー イチ ニ" }, KanaCase { u"ロット 001", u"ロット ゼロゼロイチ" },
        KanaCase { u"温度上限 80℃以上", u"オンドジョーゲン ハチジュー ド イジョー" },
        KanaCase { u"【異常】エアー圧低下", u"イジョー エアー アツテイカ" },
        KanaCase { u"PLC→ロボット 搬入許可", u"ピーエルシー カラ ロボット ハンニューキョカ" },
        KanaCase { u"湿度 60% 以上", u"シツド ロクジュー パーセント イジョー" },
        KanaCase { u"ST3・ST4 インターロック", u"エスティー サン エスティー ヨン インターロック" },
        KanaCase { u"ｺﾝﾍﾞｱ 起動", u"コンベア キドー" },
        // A kanji the dictionary reads only inside longer words: its reading of its own.
        KanaCase { u"安全扉閉LS", u"アンゼントビラヘイ エルエス" },
        KanaCase { u"タイムアウト 5.5秒", u"タイムアウト ゴテンゴー ビョー" }, KanaCase { u"", u"" },
        KanaCase { u" ・ ", u"" }));

// MeCab finds its dictionary through the file that MECABRC names.
class WithoutDictionary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile rc(folder.filePath("mecabrc"));
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write("dicdir = " + QFile::encodeName(folder.filePath("missing")) + "\n");
        rc.close();
        qputenv("MECABRC", QFile::encodeName(rc.fileName()));
    }
    void TearDown() override { qunsetenv("MECABRC"); }

    QTemporaryDir folder;
};

TEST_F(WithoutDictionary, EveryKanjiIsReadOnItsOwnAndNothingIsSaid)
{
    ::testing::internal::CaptureStderr();
    const KanaReading reading;
    const QString kana = reading.toKana(QStringLiteral("搬送CV起動"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(reading.hasDictionary());
    EXPECT_EQ(kana, QStringLiteral("ハンソウ シーブイ キドウ"));
}

TEST_F(WithoutDictionary, WithoutKanjiReadingsTooNoKanjiReachesTheVoice)
{
    ::testing::internal::CaptureStderr();
    KanjiReadings missing(folder.filePath("kanjidic"));
    EXPECT_TRUE(missing.isEmpty());
    const KanaReading reading(std::move(missing));
    const QString kana = reading.toKana(QStringLiteral("搬送CV起動"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(kana, QStringLiteral("シーブイ"));
}

TEST(KanjiReadingSource, AnUnreadableFileGivesNoReadings)
{
    QTemporaryDir folder;
    QFile garbage(folder.filePath("kanjidic"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray("\xff\xfe\x80 \xca\xc4\n\x8f\n", 10).repeated(1000));
    garbage.close();
    EXPECT_TRUE(KanjiReadings(garbage.fileName()).isEmpty());
    EXPECT_TRUE(KanjiReadings(folder.path()).isEmpty()) << "a folder";
}

TEST(KanjiReadingSource, TheSystemFileReadsTheKanjiOfIOLists)
{
    const KanjiReadings readings;
    ASSERT_FALSE(readings.isEmpty()) << KanjiReadings::kSystemFile << " is not installed";
    EXPECT_EQ(readings.spell(u"閉・開・端"), QStringLiteral("ヘイ・カイ・タン"));
}

} // namespace
} // namespace orvanel
