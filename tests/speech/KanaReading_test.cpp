#include "speech/KanaReading.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mecab.h>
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
        KanaCase { u"搬送ＣＶ起動", u"ハンソー コンベア キドー" },
        KanaCase { u"ワークの有無", u"ワークノ ウム" },
        KanaCase { u"吸着SOL ON", u"キューチャク ソレノイド オン" },
        KanaCase { u"シリンダ1 前進端", u"シリンダ イチ ゼンシンタン" },
        // M before a number is a motor, unless the comment has just said so.
        KanaCase { u"M3 逆転", u"モーター サン ギャクテン" },
        KanaCase { u"モーター M12 正転", u"モーター エム ジューニ セイテン" },
        KanaCase { u"MC3 ON", u"エムシー サン オン" },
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
        KanaCase { u"安全扉閉LS", u"アンゼントビラヘイ リミットスイッチ" },
        KanaCase { u"タイムアウト 5.5秒", u"タイムアウト ゴテンゴー ビョー" },
        // A counter changes the number's last sound; a word that only starts with it does
        // not count.
        KanaCase { u"カウンタ 100個 到達", u"カウンタ ヒャッコ トータツ" },
        KanaCase { u"テーブル 1回転", u"テーブル イッカイテン" }, KanaCase { u"3分", u"サンプン" },
        KanaCase { u"6分割", u"ロク ブンカツ" },
        // Units after a number; a lone A after a tag's number is the tag's side.
        KanaCase { u"押付力 50N", u"オシツケリョク ゴジュー ニュートン" },
        KanaCase { u"締付トルク 5N·m", u"シメツケ トルク ゴ ニュートンメートル" },
        KanaCase { u"電流 5A 以上", u"デンリュー ゴ アンペア イジョー" },
        KanaCase { u"SOL 1A 前進", u"ソレノイド イチ エー ゼンシン" },
        KanaCase { u"制御電源 DC24V", u"セイギョデンゲン ディーシー ニジューヨン ボルト" },
        KanaCase { u"A相", u"エー ソー" },
        // №, No and No. before a number; a hyphen between digits; a model's number.
        KanaCase { u"№3 コンベア", u"ナンバー サン コンベア" }, KanaCase { u"No 7", u"ナンバー ナナ" },
        KanaCase { u"NO接点", u"エヌオー セッテン" },
        KanaCase { u"ステーション 3-1", u"ステーション サン ノ イチ" },
        KanaCase { u"RS-232C", u"アールエス ニーサンニー シー" },
        KanaCase { u"RS-485通信", u"アールエス ヨンハチゴー ツーシン" }, KanaCase { u"", u"" },
        KanaCase { u" ・ ", u"" }));

// The shop-floor dictionary: words MeCab's own dictionary lacks, reads as a name, or reads
// otherwise alone.
INSTANTIATE_TEST_SUITE_P(ShopFloorWords, KanaReadings,
    ::testing::Values(KanaCase { u"開端", u"カイタン" }, KanaCase { u"閉端", u"ヘイタン" },
        KanaCase { u"入/切", u"イリ キリ" }, KanaCase { u"空運転", u"カラウンテン" },
        KanaCase { u"黄ランプ", u"キイロ ランプ" }, KanaCase { u"出口", u"デグチ" },
        KanaCase { u"光電センサ", u"コーデン センサ" }, KanaCase { u"温調器", u"オンチョーキ" },
        KanaCase { u"重送検出", u"ジューソーケンシュツ" }, KanaCase { u"積付", u"ツミツケ" },
        KanaCase { u"後工程", u"アトコーテイ" }, KanaCase { u"OK品", u"オーケー ヒン" },
        // A word of MeCab's own keeps its reading: 切替, 空気.
        KanaCase { u"切替", u"キリカエ" }, KanaCase { u"空気", u"クーキ" }));

// What the speech log says, while a test looks.
class SpeechLog {
public:
    SpeechLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("orvanel.speech=true"));
        previous_ = qInstallMessageHandler(&SpeechLog::keep);
    }
    ~SpeechLog()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
        lines().clear();
    }
    SpeechLog(const SpeechLog &) = delete;
    SpeechLog &operator=(const SpeechLog &) = delete;

    static QStringList &lines()
    {
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext &, const QString &message) { lines() << message; }
    QtMessageHandler previous_ = nullptr;
};

// Words of many trades that MeCab cuts apart or reads otherwise, through the compound rules
// and the shop-floor dictionary.
INSTANTIATE_TEST_SUITE_P(Trades, KanaReadings,
    ::testing::Values(KanaCase { u"製函機 運転中", u"セイカンキ ウンテンチュー" },
        KanaCase { u"荷重計 オーバー", u"カジューケイ オーバー" },
        KanaCase { u"治具 クランプ", u"ジグ クランプ" }, KanaCase { u"ヒーター 入", u"ヒーター イリ" },
        KanaCase { u"エリアセンサ 入光", u"エリアセンサ ニューコー" },
        KanaCase { u"型開完了", u"カタビラキカンリョー" }, KanaCase { u"ばっ気槽", u"バッキソー" },
        KanaCase { u"FOUP 着座", u"フープ チャクザ" }, KanaCase { u"E84 VALID", u"イー ハチヨン バリッド" },
        KanaCase { u"FWD/REV", u"フォワード リバース" }, KanaCase { u"AUTO/MAN", u"オート マニュアル" }));

// Numbers by what they count, and units.
INSTANTIATE_TEST_SUITE_P(NumbersAndUnits, KanaReadings,
    ::testing::Values(
        // A count after 数 or ショット, or before a counter or a unit, is said with 万; a
        // lot's number stays a code.
        KanaCase { u"ショット数 10000", u"ショットスー イチマン" },
        KanaCase { u"生産数 12000個", u"セイサンスー イチマンニセンコ" },
        KanaCase { u"回転数 15000rpm", u"カイテンスー イチマンゴセン アールピーエム" },
        KanaCase { u"ロット 12345", u"ロット イチニーサンヨンゴー" },
        KanaCase { u"エレベータ 3F 到着", u"エレベータ サンガイ トーチャク" }, KanaCase { u"2F", u"ニカイ" },
        KanaCase { u"定格荷重 10t", u"テイカクカジュー ジュー トン" },
        KanaCase { u"溶接電流 10kA", u"ヨーセツデンリュー ジュー キロアンペア" },
        KanaCase { u"流入量 1200m³/h", u"リューニューリョー センニヒャク リューベ パー アワー" },
        KanaCase { u"送水量 500m3/h", u"ソースイリョー ゴヒャク リューベ パー アワー" },
        KanaCase { u"流量 10L/min", u"リューリョー ジュー リットル パー ミニット" },
        KanaCase { u"包装速度 60袋/分", u"ホーソーソクド ロクジュー フクロ パー フン" },
        KanaCase { u"pH 7.5", u"ペーハー ナナテンゴー" }, KanaCase { u"1.5秒", u"イッテンゴー ビョー" },
        KanaCase { u"CO2 濃度", u"シーオー ツー ノード" }, KanaCase { u"T1 工具", u"ティー イチ コーグ" },
        // M and a number: a thread's size beside a bolt, a machine's M code, else a motor.
        KanaCase { u"M12 ボルト", u"エム ジューニ ボルト" }, KanaCase { u"M00", u"エム ゼロゼロ" },
        KanaCase { u"プログラム 終了 M30", u"プログラム シューリョー エム サンジュー" },
        KanaCase { u"M12 過負荷", u"モーター ジューニ カフカ" }));

// The system's default dictionary, as MeCab finds it through the file that MECABRC names,
// is another than the IPA dictionary.
class SystemDefault : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override { qunsetenv("MECABRC"); }

    // Makes `dictionary` the system's default: what MeCab opens when told nothing else.
    void makeDefault(const QString &dictionary)
    {
        QFile rc(folder.filePath("mecabrc"));
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write("dicdir = " + QFile::encodeName(dictionary) + "\n");
        rc.close();
        qputenv("MECABRC", QFile::encodeName(rc.fileName()));
        char program[] = "mecab";
        char *arguments[] = { program };
        mecab_t *tagger = mecab_new(1, arguments);
        ASSERT_NE(tagger, nullptr) << dictionary.toStdString() << ": " << mecab_strerror(nullptr);
        const QString opened = QFile::decodeName(mecab_dictionary_info(tagger)->filename);
        mecab_destroy(tagger);
        ASSERT_TRUE(opened.startsWith(dictionary)) << opened.toStdString();
    }

    QTemporaryDir folder;
};

// UniDic's columns hold the lemma and the word as written where the IPA dictionary's hold
// the reading: read through them, every kanji word would go unsaid.
TEST_F(SystemDefault, UniDicLeavesTheKanjiReadAsEver)
{
    makeDefault(QStringLiteral(ORVANEL_UNIDIC_LAYOUT));
    const KanaReading reading;
    ASSERT_TRUE(reading.hasDictionary());
    EXPECT_EQ(reading.toKana(QStringLiteral("不良品満杯 原点復帰完了")),
        QStringLiteral("フリョーヒンマンパイ ゲンテンフッキカンリョー"));
}

TEST_F(SystemDefault, NaistJdicLeavesTheKanjiReadAsEver)
{
    const QString naist = QStringLiteral("/var/lib/mecab/dic/naist-jdic");
    ASSERT_TRUE(QFileInfo::exists(naist)) << "scripts/setup installs mecab-naist-jdic";
    makeDefault(naist);
    const KanaReading reading;
    EXPECT_TRUE(reading.hasUserDictionary());
    EXPECT_EQ(reading.toKana(QStringLiteral("安全扉開LS 製函機")),
        QStringLiteral("アンゼントビラカイ リミットスイッチ セイカンキ"));
}

// Without the IPA dictionary, kanji are read one by one from KANJIDIC and the speech log
// says why; nothing is said on the terminal.
TEST_F(SystemDefault, WithoutTheIpaDictionaryEveryKanjiIsReadOnItsOwn)
{
    const SpeechLog log;
    ::testing::internal::CaptureStderr();
    const KanaReading reading(KanjiReadings(), shopFloorDictionary(), folder.filePath("missing"));
    const QString kana = reading.toKana(QStringLiteral("搬送CV起動"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(reading.hasDictionary());
    EXPECT_EQ(kana, QStringLiteral("ハンソー コンベア キドー"));
    ASSERT_EQ(SpeechLog::lines().size(), 1) << SpeechLog::lines().join(u'\n').toStdString();
    EXPECT_TRUE(SpeechLog::lines().front().startsWith(
        QStringLiteral("MeCab's IPA dictionary cannot be opened at ") + folder.filePath("missing")));
}

TEST_F(SystemDefault, WithoutKanjiReadingsTooNoKanjiReachesTheVoice)
{
    KanjiReadings missing(folder.filePath("kanjidic"));
    EXPECT_TRUE(missing.isEmpty());
    const KanaReading reading(std::move(missing), QString(), folder.filePath("missing"));
    EXPECT_EQ(reading.toKana(QStringLiteral("搬送CV起動 ワーク有")), QStringLiteral("コンベア ワーク"));
}

TEST(ShopFloorDictionary, IsFoundBesideTheProgramInTheBuildTreeAndInstalled)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("build/share/orvanel"));
    QDir(root.path()).mkpath(QStringLiteral("usr/bin"));
    QDir(root.path()).mkpath(QStringLiteral("usr/share/orvanel"));
    for (const char *folder : { "build/share/orvanel", "usr/share/orvanel" })
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANEL_SHOP_FLOOR_DICTIONARY),
            root.filePath(QLatin1StringView(folder)) + QStringLiteral("/shop-floor-words.dic")));
    EXPECT_EQ(shopFloorDictionary(root.filePath("build")),
        root.filePath("build/share/orvanel/shop-floor-words.dic"));
    EXPECT_EQ(shopFloorDictionary(root.filePath("usr/bin")),
        root.filePath("usr/share/orvanel/shop-floor-words.dic"));
    EXPECT_EQ(shopFloorDictionary(root.filePath("opt/orvanel")), QString()) << "in neither place";
    // This test program, in the build tree's tests folder, finds the one the build made.
    EXPECT_EQ(
        shopFloorDictionary(), QFileInfo(QStringLiteral(ORVANEL_SHOP_FLOOR_DICTIONARY)).canonicalFilePath());
    EXPECT_TRUE(KanaReading().hasUserDictionary());
}

TEST(ShopFloorDictionary, WithoutItMeCabReadsAloneAndTheLogSaysSo)
{
    const SpeechLog log;
    const KanaReading reading { KanjiReadings(), QString() };
    ASSERT_TRUE(reading.hasDictionary());
    EXPECT_FALSE(reading.hasUserDictionary());
    EXPECT_EQ(reading.toKana(QStringLiteral("搬送CV起動")), QStringLiteral("ハンソー コンベア キドー"));
    EXPECT_EQ(reading.toKana(QStringLiteral("出口")), QStringLiteral("イデグチ")) << "MeCab's surname";
    EXPECT_TRUE(SpeechLog::lines().contains(
        QStringLiteral("no shop-floor dictionary beside the program: MeCab reads with its own alone")))
        << SpeechLog::lines().join(u'\n').toStdString();
}

TEST(ShopFloorDictionary, ABrokenOneIsLeftAsideAndTheLogSaysWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile broken(folder.filePath("shop-floor-words.dic"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, '\x5a'));
    broken.close();

    const SpeechLog log;
    const KanaReading reading(KanjiReadings(), broken.fileName());
    ASSERT_TRUE(reading.hasDictionary());
    EXPECT_FALSE(reading.hasUserDictionary());
    EXPECT_EQ(reading.toKana(QStringLiteral("搬送起動")), QStringLiteral("ハンソーキドー"));
    ASSERT_FALSE(SpeechLog::lines().isEmpty());
    EXPECT_TRUE(SpeechLog::lines().front().startsWith(QStringLiteral("the shop-floor dictionary ")
        + broken.fileName() + QStringLiteral(" cannot be loaded: ")))
        << SpeechLog::lines().join(u'\n').toStdString();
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
