/*
 * Checks how relay numbers are printed, read from text, stepped and placed in the grid. A relay
 * number is a channel times 100 plus a bit from 0 to 15, so 1015 is channel 10, bit 15, and 516
 * names no relay. Most checks are tables of cases run through parameterized tests, with a PrintTo
 * beside the case type. The text readers differ in what they accept, so one text can be valid for
 * one of them and refused by another.
 */
#include "monitor/RelayNumbers.h"
#include "support/Printers.h"

#include <gtest/gtest.h>
#include <limits>

namespace orvanel {
namespace {

TEST(RelayText, PadsToFourDigitsAndPrintsWiderNumbersInFull)
{
    EXPECT_EQ(relayText(0), "0000");
    EXPECT_EQ(relayText(7), "0007");
    EXPECT_EQ(relayText(1203), "1203");
    EXPECT_EQ(relayText(12345), "12345");
    // The sign comes on top of the four digits. The smallest number has no positive counterpart in
    // its type, so it cannot be printed by negating it first.
    EXPECT_EQ(relayText(-5), "-0005");
    EXPECT_EQ(relayText(std::numeric_limits<RelayNumber>::min()), "-9223372036854775808");
}

struct IntegerCase {
    const char16_t *text;
    std::optional<std::int32_t> value;
};

// GoogleTest finds this overload through the namespace of the case type, so it has to stay in the
// same namespace; without it a failure would show the raw bytes of the struct.
void PrintTo(const IntegerCase &c, std::ostream *out)
{
    *out << test::caseText(c.text);
}

class IntegerConversion : public ::testing::TestWithParam<IntegerCase> { };

TEST_P(IntegerConversion, ReadsLikeTheLookupDoes)
{
    EXPECT_EQ(parseInteger(QString::fromUtf16(GetParam().text)), GetParam().value);
}

// Leading spaces are skipped, but a trailing space or a leading tab is refused. Hexadecimal may
// start with $, x or 0x and fills 32 bits, so $FFFFFFFF wraps to -1 while $100000000 is too wide.
// Decimal must fit the signed range, so 2147483648 is refused.
INSTANTIATE_TEST_SUITE_P(Texts, IntegerConversion,
    ::testing::Values(IntegerCase { u"0500", 500 }, IntegerCase { u"  500", 500 },
        IntegerCase { u"500 ", std::nullopt }, IntegerCase { u"-12", -12 }, IntegerCase { u"+12", 12 },
        IntegerCase { u"$1F", 31 }, IntegerCase { u"x1f", 31 }, IntegerCase { u"0x10", 16 },
        IntegerCase { u"-$10", -16 }, IntegerCase { u"$FFFFFFFF", -1 },
        IntegerCase { u"$100000000", std::nullopt }, IntegerCase { u"2147483647", 2147483647 },
        IntegerCase { u"2147483648", std::nullopt }, IntegerCase { u"-2147483648", INT32_MIN },
        IntegerCase { u"", std::nullopt }, IntegerCase { u"-", std::nullopt },
        IntegerCase { u"0x", std::nullopt }, IntegerCase { u"Edit2", std::nullopt },
        IntegerCase { u"12a", std::nullopt }, IntegerCase { u"\t5", std::nullopt }));

TEST(RelayNumbers, OnlySignedDecimalTextsAreRelayNumbers)
{
    EXPECT_EQ(readRelayNumber(u"1000"), 1000);
    EXPECT_EQ(readRelayNumber(u"  0500"), 500);
    EXPECT_EQ(readRelayNumber(u"-5"), -5);
    // The hexadecimal forms that parseInteger takes are refused here. The second call passes -1 to
    // show that the result is the caller's fallback and not a 0 that was read.
    for (const char16_t *text : { u"Edit2", u"", u"$100", u"x100", u"0x100", u"500 " }) {
        EXPECT_EQ(readRelayNumber(text), 0) << QString::fromUtf16(text).toStdString();
        EXPECT_EQ(readRelayNumber(text, -1), -1) << QString::fromUtf16(text).toStdString();
    }
}

// A case without a lastRelay is checked against the widest limit.
struct DeviceTextCase {
    const char16_t *text;
    std::optional<RelayNumber> relay;
    RelayNumber lastRelay = kLastRelayOfAnyModel;
};

void PrintTo(const DeviceTextCase &c, std::ostream *out)
{
    *out << test::caseText(c.text) << " up to " << c.lastRelay;
}

class DeviceTexts : public ::testing::TestWithParam<DeviceTextCase> { };

TEST_P(DeviceTexts, NameARelayAsIoListsWriteThem)
{
    EXPECT_EQ(relayOfDeviceText(QString::fromUtf16(GetParam().text), GetParam().lastRelay), GetParam().relay);
}

constexpr RelayNumber kNano = 59915;
constexpr RelayNumber kKv8000 = 199915;

// X10F is channel 10 and bit F, so 10 * 100 + 15 = 1015. The bit digit may be lower case, the
// leading letter may not. The limit applies to the converted number: X20000 is channel 2000, bit
// 0, thus 200000, which is past the last relay of any model. 0516 is refused because bit 16 does
// not exist.
INSTANTIATE_TEST_SUITE_P(Texts, DeviceTexts,
    ::testing::Values(DeviceTextCase { u"0500", 500 }, DeviceTextCase { u"501", 501 },
        DeviceTextCase { u"R501", 501 }, DeviceTextCase { u"R0503", 503 }, DeviceTextCase { u"  R0503", 503 },
        DeviceTextCase { u" 0", 0 }, DeviceTextCase { u"59915", 59915 }, DeviceTextCase { u"000500", 500 },
        // X/Y notation: the channel in decimal, the last digit the bit in hexadecimal.
        DeviceTextCase { u"X10F", 1015 }, DeviceTextCase { u"Y10f", 1015 }, DeviceTextCase { u"X0", 0 },
        DeviceTextCase { u"Y3", 3 }, DeviceTextCase { u" X599A", 59910 },
        DeviceTextCase { u"X1999F", 199915 }, DeviceTextCase { u"X20000", std::nullopt },
        DeviceTextCase { u"X1G", std::nullopt }, DeviceTextCase { u"X", std::nullopt },
        DeviceTextCase { u"XA0", std::nullopt }, DeviceTextCase { u"x10F", std::nullopt },
        DeviceTextCase { u"X-1F", std::nullopt },
        // The model's last relay.
        DeviceTextCase { u"R150000", 150000, kKv8000 }, DeviceTextCase { u"R150000", std::nullopt, kNano },
        DeviceTextCase { u"R199915", 199915, kKv8000 }, DeviceTextCase { u"R200000", std::nullopt, kKv8000 },
        DeviceTextCase { u"X150000", std::nullopt, kNano }, DeviceTextCase { u"X599F", 59915, kNano },
        DeviceTextCase { u"60000", std::nullopt, kNano },
        // No relay: headers, blanks, other devices, bits past 15.
        DeviceTextCase { u"デバイス", std::nullopt }, DeviceTextCase { u"", std::nullopt },
        DeviceTextCase { u"  ", std::nullopt }, DeviceTextCase { u"R", std::nullopt },
        DeviceTextCase { u"DM100", std::nullopt }, DeviceTextCase { u"$1F4", std::nullopt },
        DeviceTextCase { u"r501", std::nullopt }, DeviceTextCase { u"R 501", std::nullopt },
        DeviceTextCase { u"+500", std::nullopt }, DeviceTextCase { u"-5", std::nullopt },
        DeviceTextCase { u"500 ", std::nullopt }, DeviceTextCase { u"0516", std::nullopt },
        DeviceTextCase { u"99999999999", std::nullopt }));

TEST(RelayNumbers, RelayNumberTextsLeaveXyNotationAlone)
{
    EXPECT_EQ(relayOfDecimalText(u"R0503", kLastShownRelay), 503);
    EXPECT_EQ(relayOfDecimalText(u"X10F", kLastShownRelay), std::nullopt);
    EXPECT_EQ(relayOfDecimalText(u"60000", kLastShownRelay), std::nullopt);
}

struct StepCase {
    // A pointer to the function under test, so that one test body serves the head and the selected
    // relay in both directions.
    RelayNumber (*rule)(RelayNumber, Step);
    RelayNumber from;
    Step step;
    RelayNumber to;
};

void PrintTo(const StepCase &c, std::ostream *out)
{
    *out << c.from << " -> " << c.to;
}

class StepRules : public ::testing::TestWithParam<StepCase> { };

TEST_P(StepRules, ClampAndCarryAsTheButtonsDo)
{
    const StepCase &c = GetParam();
    EXPECT_EQ(c.rule(c.from, c.step), c.to);
}

// The head moves by 1000 or 10000 and stops at 0 and 59000: 58500 + 1000 would be 59500 and
// becomes 59000. It is not rounded to a multiple, so 1050 goes to 2050.
INSTANTIATE_TEST_SUITE_P(Head, StepRules,
    ::testing::Values(StepCase { headUp, 59000, Step::Small, 59000 },
        StepCase { headUp, 59000, Step::Large, 59000 }, StepCase { headUp, 58500, Step::Small, 59000 },
        StepCase { headUp, 50000, Step::Large, 59000 }, StepCase { headUp, 1050, Step::Small, 2050 },
        StepCase { headDown, 0, Step::Small, 0 }, StepCase { headDown, 500, Step::Small, 0 },
        StepCase { headDown, 12000, Step::Large, 2000 }));

// A small step moves one bit and carries between channels: 15 goes up to 100, and 100 goes down to
// 15. A large step moves one channel, and unlike the head it stays put when it would leave the
// range: 59900 does not move, since 60000 is past 59915. From the invalid 520, up carries to 600
// while down gives just 519.
INSTANTIATE_TEST_SUITE_P(Selected, StepRules,
    ::testing::Values(StepCase { selectedUp, 15, Step::Small, 100 },
        StepCase { selectedUp, 500, Step::Small, 501 }, StepCase { selectedUp, 59915, Step::Small, 59915 },
        StepCase { selectedUp, 59900, Step::Large, 59900 },
        StepCase { selectedUp, 59815, Step::Large, 59915 }, StepCase { selectedUp, 520, Step::Small, 600 },
        StepCase { selectedDown, 0, Step::Small, 0 }, StepCase { selectedDown, 100, Step::Small, 15 },
        StepCase { selectedDown, 500, Step::Small, 415 }, StepCase { selectedDown, 5, Step::Large, 5 },
        StepCase { selectedDown, 105, Step::Large, 5 }, StepCase { selectedDown, 520, Step::Small, 519 }));

TEST(GridMapping, CellsAndRelaysCorrespond)
{
    // Columns and rows count from 1, the window index from 0. Column 5 of row 3 is two channels
    // and four bits past the head: 1000 + 200 + 4. Index 159 is 9 * 16 + 15, hence channel 9, bit
    // 15. A relay before the head, past the ten channels shown or with a bit above 15 has no cell.
    EXPECT_EQ(cellRelay(1000, 5, 3), 1204);
    EXPECT_EQ(windowRelay(0, 159), 915);
    EXPECT_EQ(windowRelay(1000, 17), 1101);
    EXPECT_EQ(cellOfRelay(915, 0), (GridCell { 16, 10 }));
    EXPECT_EQ(cellOfRelay(3, 0), (GridCell { 4, 1 }));
    EXPECT_EQ(cellOfRelay(16, 0), std::nullopt);
    EXPECT_EQ(cellOfRelay(915, 1000), std::nullopt);
    EXPECT_EQ(cellOfRelay(1000, 0), std::nullopt);
}

} // namespace
} // namespace orvanel
