/*
 * Checks the table that ties the model chosen in the list to the code a PLC answers to "?K", and
 * the device ranges that follow from either. The first test runs each list entry against each
 * known answer, so a wrong pairing shows in both directions. Unknown codes raise no mismatch,
 * since a newer PLC must stay usable.
 */
#include "plc/ModelList.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace orvanel {
namespace {

// The "?K" codes each entry of the model list accepts, with and without "<XYM>".
TEST(ModelList, EachEntryAcceptsItsOwnModelsAndNamesAnyOther)
{
    // Keyed by the entry code without the <XYM> flag. A new list entry needs a row here, because
    // at() throws for a missing key.
    const std::map<std::int32_t, std::vector<std::int32_t>> accepted {
        { 0x020D, { 63, 62, 61, 60, 59, 58, 57, 55, 54 } },
        { 0x0203, { 53, 52, 51 } },
        { 0x0007, { 50, 49, 48 } },
        { 0x0208, { 128, 132, 133, 134 } },
    };
    for (const PlcModel &entry : kPlcModels) {
        const std::vector<std::int32_t> &own = accepted.at(entry.code & ~kXymCodeFlag);
        for (const AnsweredModel &model : kAnsweredModels) {
            const std::optional<QString> mismatch = modelMismatch(entry.code, model.answer);
            const bool isOwn = std::find(own.begin(), own.end(), model.answer) != own.end();
            EXPECT_EQ(mismatch.has_value(), !isOwn)
                << QString::fromUtf16(entry.text).toStdString() << " with " << model.answer;
        }
    }
}

TEST(ModelList, NamesBothModelsOfAMismatch)
{
    EXPECT_EQ(
        modelMismatch(0x020D, 53), QStringLiteral("PLC の機種 (KV-5500) と選択した機種 KV-7000 が違います"));
    // 0x1007 is entry 0x0007 with the <XYM> flag, and the message keeps the flag visible in the
    // name.
    EXPECT_EQ(modelMismatch(0x1007, 128),
        QStringLiteral("PLC の機種 (KV Nano) と選択した機種 KV-1000 <XYM> が違います"));
}

TEST(ModelList, TakesUnknownCodesAndUnknownEntriesOnTrust)
{
    EXPECT_EQ(modelMismatch(0x020D, 56), std::nullopt); // a newer model
    EXPECT_EQ(modelMismatch(0x020D, 0), std::nullopt);
    EXPECT_EQ(modelMismatch(-1, 53), std::nullopt); // nothing chosen
    EXPECT_FALSE(answeredModel(56));
    // The answer gives the model's own name, although the entry that accepts 49 is called KV-1000.
    EXPECT_EQ(QString::fromUtf16(answeredModel(49)->name), "KV-700");
}

struct RangesCase {
    std::int32_t answer;
    std::int64_t lastRelay;
    std::int64_t lastInternalRelay;
    std::int64_t lastLinkRelay;
    std::int64_t lastDataMemory;
};

// The published device tables, by the "?K" answer; an unknown (newer) model gets the widest.
TEST(ModelList, EachModelHasTheRangesOfItsFamily)
{
    // Relay limits end in 15, the last bit of a channel: 59915 is channel 599, bit 15. Link relays
    // are numbered in hexadecimal without such gaps.
    for (const RangesCase &c :
        { RangesCase { 128, 59915, 59915, 0x1FFF, 32767 }, RangesCase { 134, 59915, 59915, 0x1FFF, 32767 },
            RangesCase { 51, 99915, 99915, 0x3FFF, 65534 }, RangesCase { 53, 99915, 99915, 0x3FFF, 65534 },
            RangesCase { 50, 99915, 99915, 0x3FFF, 65534 }, RangesCase { 55, 199915, 399915, 0x7FFF, 65534 },
            RangesCase { 57, 199915, 399915, 0x7FFF, 65534 },
            RangesCase { 62, 199915, 399915, 0x7FFF, 65534 },
            RangesCase { 999, 199915, 399915, 0x7FFF, 65534 } }) {
        const DeviceRanges ranges = answeredRanges(c.answer);
        EXPECT_EQ(ranges.lastRelay, c.lastRelay) << c.answer;
        EXPECT_EQ(ranges.lastInternalRelay, c.lastInternalRelay) << c.answer;
        EXPECT_EQ(ranges.lastLinkRelay, c.lastLinkRelay) << c.answer;
        EXPECT_EQ(ranges.lastDataMemory, c.lastDataMemory) << c.answer;
    }
    // A list entry has the ranges of the models it accepts, with "<XYM>" or without.
    for (const AnsweredModel &model : kAnsweredModels) {
        EXPECT_EQ(entryRanges(model.entryCode), answeredRanges(model.answer)) << model.answer;
        EXPECT_EQ(entryRanges(model.entryCode | kXymCodeFlag), answeredRanges(model.answer)) << model.answer;
    }
    // With no entry chosen there are no ranges, whereas an unknown answer gets the widest.
    EXPECT_EQ(entryRanges(-1), std::nullopt);
}

} // namespace
} // namespace orvanel
