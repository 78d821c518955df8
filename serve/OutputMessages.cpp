/*
 * Turns the state of the output tests into compact JSON text for the browsers. Both builders work
 * from their argument alone, and the "type" field lets a page tell the whole list from the news of
 * one output.
 */
#include "serve/OutputMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace orvanel {

QByteArray outputsMessage(const LiveOutputs &outputs)
{
    QJsonArray relays;
    // A list of 1200 outputs sends its first 1000 and a "more" of 200, so the receiver can tell it
    // was cut; up to 1000, "more" is 0.
    const auto sent = std::min<std::size_t>(outputs.outputs.size(), kMaxOutputsSent);
    for (std::size_t i = 0; i < sent; ++i)
        relays.append(outputs.outputs[i]);
    const QJsonObject object { { QStringLiteral("type"), QStringLiteral("outputs") },
        { QStringLiteral("enabled"), outputs.enabled }, { QStringLiteral("inspector"), outputs.inspector },
        { QStringLiteral("offReason"), outputs.offReason }, { QStringLiteral("outputs"), relays },
        { QStringLiteral("more"), qint64(outputs.outputs.size() - sent) } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray outputMessage(const LiveOutput &output)
{
    const QJsonObject object { { QStringLiteral("type"), QStringLiteral("output") },
        { QStringLiteral("relay"), output.relay },
        { QStringLiteral("state"), output.on ? QStringLiteral("ON") : QStringLiteral("OFF") },
        { QStringLiteral("who"), output.who }, { QStringLiteral("problem"), output.problem } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace orvanel
