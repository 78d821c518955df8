#include "core/Errors.h"
#include "plc/HostLinkProtocol.h"
#include "plc/RelayAddress.h"
#include "support/PlcErrors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using ::testing::HasSubstr;

TEST(RelayAddress, KeepsTheDigitsAsWritten)
{
    EXPECT_EQ(RelayAddress::fromText(u"0500").text(), "0500");
    EXPECT_EQ(RelayAddress::fromText(u"0500").number(), 500);
    EXPECT_EQ(RelayAddress::fromText(u"500").text(), "500");
    EXPECT_EQ(RelayAddress::fromText(u"999999999").number(), 999999999);
    EXPECT_EQ(RelayAddress::fromNumber(500).text(), "500");
    EXPECT_EQ(RelayAddress::fromNumber(7, 4).text(), "0007");
    EXPECT_EQ(RelayAddress::fromNumber(12345, 4).text(), "12345");
    EXPECT_EQ(RelayAddress::kMaxDigits, int(hostlink::kMaxRelayDigits));
}

// The rule is the host link's, tested on its own; here: every way in refuses with a
// message that shows the text, control characters spelled out.
TEST(RelayAddress, RefusesWhatCannotGoOnTheWireAndNamesIt)
{
    EXPECT_THAT(test::plcErrorOf([] { RelayAddress::fromText(u"500\rWR R600 1"); }),
        HasSubstr("リレー番号 \"500\\rWR R600 1\" は PLC に送れません: 9 桁までの数字だけが使えます"));
    for (const char16_t *text : { u"", u" 0500", u"5 00", u"$100", u"0x100", u"５００", u"1234567890" })
        EXPECT_THROW(RelayAddress::fromText(text), PlcError);
    EXPECT_THAT(test::plcErrorOf([] { RelayAddress::fromNumber(-100, 4); }), HasSubstr("\"-100\""));
    EXPECT_THROW(RelayAddress::fromNumber(1'000'000'000), PlcError);
}

} // namespace
} // namespace orvanel
