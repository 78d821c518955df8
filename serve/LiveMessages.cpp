#include "serve/LiveMessages.h"

#include "speech/SpokenText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace orvanel {

namespace {

QString boundedComment(const QString &comment)
{
    return comment.size() <= kMaxCommentSent ? comment : comment.first(kMaxCommentSent - 1) + u'…';
}

QString kindText(LiveChange::Kind kind)
{
    switch (kind) {
    case LiveChange::Kind::On:
        return QStringLiteral("ON");
    case LiveChange::Kind::Off:
        return QStringLiteral("OFF");
    case LiveChange::Kind::StartOn:
        break;
    }
    return QStringLiteral("START_ON");
}

QJsonObject changeObject(const LiveChange &change)
{
    const QString comment = boundedComment(change.comment);
    QJsonObject object { { QStringLiteral("time"), double(change.time) },
        { QStringLiteral("relay"), change.relay }, { QStringLiteral("state"), kindText(change.kind) },
        { QStringLiteral("comment"), comment } };
    // The phone speaks an edge as the window does, always with its comment.
    if (change.kind != LiveChange::Kind::StartOn)
        object.insert(QStringLiteral("speech"),
            announcementText({ change.relay, comment, kindText(change.kind) }, true));
    return object;
}

QJsonArray changeArray(std::span<const LiveChange> changes)
{
    QJsonArray array;
    for (const LiveChange &change : changes)
        array.append(changeObject(change));
    return array;
}

QJsonObject countObject(const LiveChecklist &checklist)
{
    return { { QStringLiteral("checked"), checklist.checked }, { QStringLiteral("total"), checklist.total } };
}

QJsonObject fullChecklistObject(const LiveChecklist &checklist)
{
    QJsonObject object = countObject(checklist);
    QJsonArray unchecked;
    const auto sent = std::min<qsizetype>(qsizetype(checklist.unchecked.size()), kMaxUncheckedSent);
    for (qsizetype i = 0; i < sent; ++i) {
        const UncheckedDevice &device = checklist.unchecked[std::size_t(i)];
        unchecked.append(QJsonObject { { QStringLiteral("relay"), device.device },
            { QStringLiteral("comment"), boundedComment(device.comment) } });
    }
    object.insert(QStringLiteral("unchecked"), unchecked);
    object.insert(QStringLiteral("more"), std::max(0, checklist.total - checklist.checked - int(sent)));
    return object;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray helloMessage(std::span<const LiveChange> recent, const LiveChecklist &checklist)
{
    return compact({ { QStringLiteral("type"), QStringLiteral("hello") },
        { QStringLiteral("changes"), changeArray(recent) },
        { QStringLiteral("checklist"), fullChecklistObject(checklist) } });
}

QByteArray changesMessage(std::span<const LiveChange> changes, const LiveChecklist &checklist)
{
    return compact({ { QStringLiteral("type"), QStringLiteral("changes") },
        { QStringLiteral("changes"), changeArray(changes) },
        { QStringLiteral("checklist"), countObject(checklist) } });
}

QByteArray checklistMessage(const LiveChecklist &checklist)
{
    return compact({ { QStringLiteral("type"), QStringLiteral("checklist") },
        { QStringLiteral("checklist"), fullChecklistObject(checklist) } });
}

QByteArray suspectsMessage(std::span<const LiveSuspect> suspects)
{
    QJsonArray array;
    const std::span<const LiveSuspect> sent
        = suspects.first(std::min<std::size_t>(suspects.size(), kMaxSuspectsSent));
    for (const LiveSuspect &suspect : sent)
        array.append(QJsonObject { { QStringLiteral("kind"), suspect.kind },
            { QStringLiteral("relay"), suspect.relay }, { QStringLiteral("other"), suspect.other },
            { QStringLiteral("reason"), suspect.reason }, { QStringLiteral("time"), double(suspect.time) } });
    return compact(
        { { QStringLiteral("type"), QStringLiteral("suspects") }, { QStringLiteral("suspects"), array },
            { QStringLiteral("more"), qint64(suspects.size() - sent.size()) } });
}

QByteArray beatMessage()
{
    return compact({ { QStringLiteral("type"), QStringLiteral("beat") } });
}

QByteArray idleMessage()
{
    return compact({ { QStringLiteral("type"), QStringLiteral("idle") } });
}

} // namespace orvanel
