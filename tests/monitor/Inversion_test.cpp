/*
 * Runs invertRelay on relay 0500 of a recording PLC and checks the exact order of device calls,
 * the values before and after, and the outcome drawn from them. A relay held with force keeps its
 * value through the write, so after equals before.
 */
#include "monitor/Inversion.h"
#include "plc/RelayAddress.h"
#include "support/RecordingPlc.h"

#include <gtest/gtest.h>
#include <limits>

namespace orvanel {
namespace {

using test::RecordingPlc;

struct RuleCase {
    std::int32_t value;
    bool forced;
    std::int32_t written;
    std::int32_t readBack;
    InversionOutcome outcome;
};

void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << "value " << c.value << (c.forced ? " forced" : "");
}

class InversionRule : public ::testing::TestWithParam<RuleCase> { };

TEST_P(InversionRule, ReadsWritesTheDistanceFromOneAndReadsBack)
{
    const RuleCase &c = GetParam();
    RecordingPlc plc;
    plc.connect();
    if (c.forced)
        plc.force(500, c.value);
    else
        plc.setRelay(500, c.value);

    const InversionResult result = invertRelay(plc, RelayAddress::fromText(u"0500"));

    EXPECT_EQ(plc.calls,
        QStringList({ QStringLiteral("read 0 0500"), QStringLiteral("write 0 0500 %1").arg(c.written),
            QStringLiteral("read 0 0500") }));
    EXPECT_EQ(result.before, c.value);
    EXPECT_EQ(result.after, c.readBack);
    EXPECT_EQ(inversionOutcome(result), c.outcome);
}

constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
constexpr auto kMax = std::numeric_limits<std::int32_t>::max();

// The written value is the distance from 1: 2 gives 1, -1 gives 2. A changed relay is NowOn here
// when it reads back 1 and NowOff for 0, 2 and kMax. For kMin the distance, 2^31 + 1, does not fit
// std::int32_t, so kMax is expected.
INSTANTIATE_TEST_SUITE_P(Values, InversionRule,
    ::testing::Values(RuleCase { 0, false, 1, 1, InversionOutcome::NowOn },
        RuleCase { 1, false, 0, 0, InversionOutcome::NowOff },
        RuleCase { 0, true, 1, 0, InversionOutcome::Unchanged },
        RuleCase { 1, true, 0, 1, InversionOutcome::Unchanged },
        RuleCase { 2, false, 1, 1, InversionOutcome::NowOn },
        RuleCase { -1, false, 2, 2, InversionOutcome::NowOff },
        RuleCase { kMin, false, kMax, kMax, InversionOutcome::NowOff }));

} // namespace
} // namespace orvanel
