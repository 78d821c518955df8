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
    const std::map<std::int32_t, std::vector<std::int32_t>> accepted {
        { 0x020D, { 55, 54 } },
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
    EXPECT_EQ(modelMismatch(0x1007, 128),
        QStringLiteral("PLC の機種 (KV Nano) と選択した機種 KV-1000 <XYM> が違います"));
}

TEST(ModelList, TakesUnknownCodesAndUnknownEntriesOnTrust)
{
    EXPECT_EQ(modelMismatch(0x020D, 56), std::nullopt); // a newer model
    EXPECT_EQ(modelMismatch(0x020D, 0), std::nullopt);
    EXPECT_EQ(modelMismatch(-1, 53), std::nullopt); // nothing chosen
    EXPECT_FALSE(answeredModel(56));
    EXPECT_EQ(QString::fromUtf16(answeredModel(49)->name), "KV-700");
}

TEST(ModelList, EachEntryEndsAtItsModelsLastRelay)
{
    const std::map<std::int32_t, std::int64_t> last { { 0x020D, 199915 }, { 0x0203, 99915 },
        { 0x0007, 59915 }, { 0x0208, 59915 } };
    for (const PlcModel &entry : kPlcModels)
        EXPECT_EQ(lastRelayOfModel(entry.code), last.at(entry.code & ~kXymCodeFlag))
            << QString::fromUtf16(entry.text).toStdString();
    EXPECT_EQ(lastRelayOfModel(-1), std::nullopt); // nothing chosen
    EXPECT_EQ(lastRelayOfModel(0x1000), std::nullopt);
}

} // namespace
} // namespace orvanel
