/*
 * Turns the parts of an output write into Japanese display text: the action, the inputs that
 * changed after it, and the notice for an overwritten output.
 */
#include "history/OutputWrite.h"

#include <QStringList>

namespace orvanel {

QString outputActionText(OutputAction action)
{
    switch (action) {
    case OutputAction::HoldOn:
        return QStringLiteral("ON (押している間)");
    case OutputAction::Release:
        return QStringLiteral("戻す");
    case OutputAction::PulseOn:
        return QStringLiteral("パルス ON");
    // Leaves the switch for the return below, which also gives a value outside the enum a text.
    case OutputAction::PulseEnd:
        break;
    }
    return QStringLiteral("パルス終了");
}

QString outputFeedbackText(const std::vector<OutputFeedback> &feedback)
{
    if (feedback.empty())
        return QStringLiteral("なし");
    QStringList parts;
    // Milliseconds become seconds with two decimals: 350 prints as "+0.35 s".
    for (const OutputFeedback &input : feedback)
        parts << QStringLiteral("%1 %2 +%3 s")
                     .arg(relayText(input.relay), input.on ? u"ON" : u"OFF")
                     .arg(double(input.afterMs) / 1000.0, 0, 'f', 2);
    return parts.join(u", ");
}

QString overriddenText()
{
    return QStringLiteral("PLC プログラムが出力を上書きしています");
}

} // namespace orvanel
