/*
 * Looks up the two model tables: an answer code leads to a row of kAnsweredModels, whose entryCode
 * leads to the row of kPlcModels with the device ranges. A code without a row is no error: it
 * gives an empty result, a fallback text or the widest ranges, depending on the function.
 */
#include "plc/ModelList.h"

#include <algorithm>

namespace orvanel {

namespace {

const PlcModel *entryOf(std::int32_t code)
{
    const auto *found = std::find_if(
        kPlcModels.begin(), kPlcModels.end(), [code](const PlcModel &model) { return model.code == code; });
    return found == kPlcModels.end() ? nullptr : found;
}

} // namespace

std::optional<AnsweredModel> answeredModel(std::int32_t answer)
{
    const auto *found = std::find_if(kAnsweredModels.begin(), kAnsweredModels.end(),
        [answer](const AnsweredModel &model) { return model.answer == answer; });
    if (found == kAnsweredModels.end())
        return std::nullopt;
    return *found;
}

QString answeredModelText(std::int32_t answer)
{
    const std::optional<AnsweredModel> model = answeredModel(answer);
    return QStringLiteral("%1（?K %2）")
        .arg(model ? QString::fromUtf16(model->name) : QStringLiteral("不明な機種"))
        .arg(answer);
}

std::optional<DeviceRanges> entryRanges(std::int32_t entryCode)
{
    if (const PlcModel *entry = entryOf(entryCode))
        return entry->ranges;
    return std::nullopt;
}

DeviceRanges answeredRanges(std::int32_t answer)
{
    const std::optional<AnsweredModel> model = answeredModel(answer);
    const PlcModel *entry = model ? entryOf(model->entryCode) : nullptr;
    return entry ? entry->ranges : kKv7000Ranges;
}

std::optional<QString> modelMismatch(std::int32_t chosenCode, std::int32_t answer)
{
    const PlcModel *chosen = entryOf(chosenCode);
    const std::optional<AnsweredModel> plcModel = answeredModel(answer);
    // Clearing the flag makes both forms of an entry compare alike: 0x120D becomes 0x020D, the
    // entryCode of answer 55, so there is no message. Without a row on either side there is
    // nothing to compare.
    if (!chosen || !plcModel || plcModel->entryCode == (chosenCode & ~kXymCodeFlag))
        return std::nullopt;
    return QStringLiteral("PLC の機種 (%1) と選択した機種 %2 が違います")
        .arg(QString::fromUtf16(plcModel->name), QString::fromUtf16(chosen->text));
}

} // namespace orvanel
