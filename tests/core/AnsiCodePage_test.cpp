#include "core/AnsiCodePage.h"
#include "support/PythonCodec.h"

#include <QHash>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// Python's code page 932 is Microsoft's table, independent of iconv's.

// Every single byte and every lead/trail pair with the character Python reads, or
// nothing where it finds none: "<hex bytes> <hex unit or ->" per line.
QHash<QByteArray, QByteArray> pythonDecodings()
{
    const QByteArray lines = test::runPython(QStringLiteral(R"(
leads = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
candidates = [bytes([b]) for b in range(256) if b not in leads]
candidates += [bytes([lead, trail]) for lead in leads for trail in range(0x40, 0xFD) if trail != 0x7F]
for candidate in candidates:
    try:
        text = candidate.decode('cp932')
        print(candidate.hex(), '%04x' % ord(text) if len(text) == 1 else '-')
    except UnicodeDecodeError:
        print(candidate.hex(), '-')
)"),
        {});
    QHash<QByteArray, QByteArray> decodings;
    for (const QByteArray &line : lines.split('\n'))
        if (!line.isEmpty())
            decodings.insert(
                QByteArray::fromHex(line.left(line.indexOf(' '))), line.mid(line.indexOf(' ') + 1));
    return decodings;
}

TEST(AnsiCodePage, ReadsEveryCodeAsMicrosoftsTableDoes)
{
    const QHash<QByteArray, QByteArray> decodings = pythonDecodings();
    ASSERT_GT(decodings.size(), 11000);
    int compared = 0;
    for (auto entry = decodings.cbegin(); entry != decodings.cend(); ++entry) {
        const QString ours = fromAnsi(entry.key());
        if (entry.value() == "-") {
            EXPECT_EQ(ours.front(), QChar::ReplacementCharacter) << entry.key().toHex().constData();
            continue;
        }
        ASSERT_EQ(ours.size(), 1) << entry.key().toHex().constData();
        EXPECT_EQ(QByteArray::number(ours.front().unicode(), 16).rightJustified(4, '0'), entry.value())
            << entry.key().toHex().constData();
        ++compared;
    }
    EXPECT_GT(compared, 7900);
}

TEST(AnsiCodePage, WritesEveryCharacterAsWindowsDoes)
{
    // Python's code for each BMP character, or "-".
    const QByteArray lines = test::runPython(QStringLiteral(R"(
for unit in range(0x10000):
    if 0xD800 <= unit < 0xE000:
        continue
    try:
        print('%04x' % unit, chr(unit).encode('cp932').hex())
    except UnicodeEncodeError:
        print('%04x' % unit, '-')
)"),
        {});
    // Where Windows differs from Python: IBM extension kanji in their FA-FC form rather
    // than NEC's ED-EE copy, and the best fits of the yen sign, overline and em dash.
    const QHash<char16_t, QByteArray> bestFits { { 0x00A5, "5c" }, { 0x203E, "7e" }, { 0x2014, "815c" } };
    int ibmForms = 0;
    for (const QByteArray &line : lines.split('\n')) {
        if (line.isEmpty())
            continue;
        const auto unit = char16_t(line.left(4).toUInt(nullptr, 16));
        const QByteArray python = line.mid(5);
        const QByteArray ours = toAnsi(QStringView(&unit, 1)).toHex();
        if (bestFits.contains(unit)) {
            EXPECT_EQ(ours, bestFits.value(unit));
        } else if (python == "-") {
            EXPECT_EQ(ours, "3f") << line.constData();
        } else if (python != ours) {
            EXPECT_TRUE(python.startsWith("ed") || python.startsWith("ee")) << line.constData();
            EXPECT_TRUE(ours.startsWith("fa") || ours.startsWith("fb") || ours.startsWith("fc"))
                << line.constData();
            EXPECT_EQ(fromAnsi(QByteArray::fromHex(ours)), QString(QChar(unit))) << line.constData();
            ++ibmForms;
        }
    }
    EXPECT_GT(ibmForms, 300);
}

TEST(AnsiCodePage, SubstitutesOnceForEachMissingCharacterAndKeepsInvalidBytesVisible)
{
    EXPECT_EQ(toAnsi(u"a😀b"), "a?b");
    EXPECT_EQ(toAnsi(QStringView(u"\xD800z", 2)), "?z"); // a lone surrogate
    EXPECT_EQ(fromAnsi("\x82\xA0\x81"), QString::fromUtf16(u"\u3042\uFFFD")); // cut after a lead byte
    EXPECT_EQ(fromAnsi("\x81\x20x"), QString::fromUtf16(u"\uFFFD x")); // an invalid pair
    EXPECT_EQ(toAnsi(u""), "");
    EXPECT_EQ(fromAnsi(""), "");
}

} // namespace
} // namespace orvanel
