#include "plc/ModelList.h"

#include <algorithm>

namespace orvanel {

std::optional<AnsweredModel> answeredModel(std::int32_t answer)
{
    const auto *found = std::find_if(kAnsweredModels.begin(), kAnsweredModels.end(),
        [answer](const AnsweredModel &model) { return model.answer == answer; });
    if (found == kAnsweredModels.end())
        return std::nullopt;
    return *found;
}

std::optional<QString> modelMismatch(std::int32_t chosenCode, std::int32_t answer)
{
    const auto *chosen = std::find_if(kPlcModels.begin(), kPlcModels.end(),
        [chosenCode](const PlcModel &model) { return model.code == chosenCode; });
    const std::optional<AnsweredModel> plcModel = answeredModel(answer);
    if (chosen == kPlcModels.end() || !plcModel || plcModel->entryCode == (chosenCode & ~kXymCodeFlag))
        return std::nullopt;
    return QStringLiteral("PLC の機種 (%1) と選択した機種 %2 が違います")
        .arg(QString::fromUtf16(plcModel->name), QString::fromUtf16(chosen->text));
}

} // namespace orvanel
