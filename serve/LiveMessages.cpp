/*
 * Builds the JSON messages sent to the phone pages, each an object with a type field. Small
 * helpers turn the run's structures into JSON objects and arrays, the public functions combine
 * them, and compact writes the bytes. The hello message holds the whole picture for a page, and
 * the others carry one part of it or a single event. Comments and the lists of devices, ranges,
 * suspects and names are cut to fixed limits on the way. Nothing is stored here, so the caller
 * decides what is sent and when.
 */
#include "serve/LiveMessages.h"

#include "speech/SpokenText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace orvanel {

namespace {

QString bounded(const QString &text, int limit)
{
    // The ellipsis counts towards the limit: with a limit of 5, abcdef becomes abcd…, which is
    // again 5 long. A text of exactly the limit stays whole.
    return text.size() <= limit ? text : text.first(limit - 1) + u'…';
}

QString boundedComment(const QString &comment)
{
    return bounded(comment, kMaxCommentSent);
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
    // Cut once and used twice, so the comment shown and the comment spoken are the same text.
    const QString comment = boundedComment(change.comment);
    // The time goes out as a double, which holds whole numbers exactly up to 2 to the power of 53.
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

QJsonObject listedObject(const UncheckedDevice &device)
{
    return { { QStringLiteral("relay"), device.device },
        { QStringLiteral("comment"), boundedComment(device.comment) } };
}

// A device not 済, with its result and its mark's note, bounded as a comment is.
QJsonObject notDoneObject(const UncheckedDevice &device)
{
    QJsonObject object = listedObject(device);
    object.insert(QStringLiteral("result"), device.result);
    object.insert(QStringLiteral("note"), boundedComment(device.note));
    return object;
}

QJsonObject fullChecklistObject(const LiveChecklist &checklist)
{
    QJsonObject object = countObject(checklist);
    QJsonArray unchecked;
    // The cut keeps the front of the list, so the order in which the caller lists the devices
    // decides which ones the page gets.
    const auto sent = std::min<qsizetype>(qsizetype(checklist.unchecked.size()), kMaxUncheckedSent);
    for (qsizetype i = 0; i < sent; ++i)
        unchecked.append(notDoneObject(checklist.unchecked[std::size_t(i)]));
    object.insert(QStringLiteral("unchecked"), unchecked);
    // Counted from notDone and not from the length of the list: with 30 devices not done and 20
    // sent, more is 20 less than 30, so 10. The lower bound keeps it at 0 should the list hold
    // more devices than the count says.
    object.insert(QStringLiteral("more"), std::max(0, checklist.notDone - int(sent)));
    QJsonArray done;
    // This list is cut as well, but without a count of the rest; the page has checked and total
    // from countObject.
    for (std::size_t i = 0; i < std::min<std::size_t>(checklist.done.size(), kMaxDoneSent); ++i)
        done.append(listedObject(checklist.done[i]));
    object.insert(QStringLiteral("done"), done);
    return object;
}

QJsonValue deviceObject(const std::optional<UncheckedDevice> &device)
{
    // A missing device becomes an explicit null, so a field set from this is still present in the
    // message.
    if (!device)
        return QJsonValue::Null;
    return QJsonObject { { QStringLiteral("relay"), device->device },
        { QStringLiteral("comment"), boundedComment(device->comment) } };
}

QJsonObject guideObject(const LiveGuide &guide)
{
    // Without an awaited device this is an empty object, which is then not used: the field below
    // is set to null instead.
    QJsonObject awaited = deviceObject(guide.awaited).toObject();
    if (guide.awaited)
        awaited.insert(QStringLiteral("waiting"), guide.awaiting);
    QJsonObject object { { QStringLiteral("awaited"),
        guide.awaited ? QJsonValue(awaited) : QJsonValue::Null } };
    // Unlike awaited, which is there in both cases, done and finished are left out when they don't
    // apply. A page has to test for their presence.
    if (guide.done)
        object.insert(QStringLiteral("done"), deviceObject(guide.done));
    // The summary is held back while a device is still awaited, so one message never says both
    // that the guide waits and that it has finished.
    if (guide.finished && !guide.awaited)
        object.insert(QStringLiteral("finished"),
            QJsonObject { { QStringLiteral("failed"), guide.finished->failed },
                { QStringLiteral("onHold"), guide.finished->onHold } });
    return object;
}

QString stateName(LinkStatus::Kind kind)
{
    switch (kind) {
    case LinkStatus::Kind::Monitoring:
        return QStringLiteral("monitoring");
    case LinkStatus::Kind::Reconnecting:
        return QStringLiteral("reconnecting");
    case LinkStatus::Kind::Stopped:
        break;
    }
    return QStringLiteral("stopped");
}

QJsonObject monitorObject(const LinkStatus &monitor)
{
    // The state is a fixed word for the page's code to compare, while the text is the wording to
    // show. Only the reason is cut to a limit.
    return { { QStringLiteral("state"), stateName(monitor.kind) },
        { QStringLiteral("text"), linkStatusText(monitor.kind) },
        { QStringLiteral("reason"), bounded(monitor.reason, kMaxReasonSent) } };
}

// "0000-0915", or "0005" for a range of one.
QString rangeText(const RelayRange &range)
{
    return range.first == range.last ? relayText(range.first)
                                     : relayText(range.first) + u'-' + relayText(range.last);
}

QJsonObject watchedObject(const LiveWatched &watched)
{
    QJsonArray ranges;
    // Only the ranges are cut; with 3 more ranges than the limit, more is 3. The window and the
    // listed count describe everything watched, whatever was left out.
    const auto sent = std::min<qsizetype>(qsizetype(watched.ranges.size()), kMaxRangesSent);
    for (qsizetype i = 0; i < sent; ++i)
        ranges.append(rangeText(watched.ranges[std::size_t(i)]));
    return { { QStringLiteral("window"), rangeText(watched.window) },
        { QStringLiteral("listed"), watched.listed }, { QStringLiteral("ranges"), ranges },
        { QStringLiteral("more"), int(qsizetype(watched.ranges.size()) - sent) } };
}

QJsonArray namesArray(const QStringList &names)
{
    // The smaller of the two sizes is taken because first must not be asked for more names than
    // there are.
    return QJsonArray::fromStringList(names.first(std::min<qsizetype>(names.size(), kMaxNamesSent)));
}

QByteArray compact(const QJsonObject &object)
{
    // QJsonObject keeps its members sorted by name, so the bytes don't follow the order in which
    // the fields are written here. A reader must go by names, not positions.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray helloMessage(std::span<const LiveChange> recent, const LiveChecklist &checklist,
    const LinkStatus &monitor, const LiveWatched &watched, const LiveGuide &guide, const QString &phoneName,
    const QStringList &names)
{
    // The guide is copied without its done device, which belongs to the moment it happened and
    // goes out through guideMessage. The awaited device and the finished summary describe the
    // present state, so they are kept.
    return compact({ { QStringLiteral("type"), QStringLiteral("hello") },
        { QStringLiteral("changes"), changeArray(recent) },
        { QStringLiteral("checklist"), fullChecklistObject(checklist) },
        { QStringLiteral("monitor"), monitorObject(monitor) },
        { QStringLiteral("watched"), watchedObject(watched) },
        { QStringLiteral("guide"),
            guideObject({ guide.awaited, guide.awaiting, std::nullopt, guide.finished }) },
        { QStringLiteral("name"), phoneName }, { QStringLiteral("names"), namesArray(names) } });
}

QByteArray changesMessage(std::span<const LiveChange> changes, const LiveChecklist &checklist)
{
    // Only the two counts go along with the changes, which keeps this message small. The lists of
    // devices are in checklistMessage and helloMessage.
    return compact({ { QStringLiteral("type"), QStringLiteral("changes") },
        { QStringLiteral("changes"), changeArray(changes) },
        { QStringLiteral("checklist"), countObject(checklist) } });
}

QByteArray checklistMessage(const LiveChecklist &checklist)
{
    return compact({ { QStringLiteral("type"), QStringLiteral("checklist") },
        { QStringLiteral("checklist"), fullChecklistObject(checklist) } });
}

QByteArray suspectsMessage(std::span<const LiveSuspect> suspects, bool raised)
{
    QJsonArray array;
    // Bounded by the size of the span, since taking more elements than it has is undefined. The
    // rest is reported as more: with 2 suspects beyond the limit, more is 2.
    const std::span<const LiveSuspect> sent
        = suspects.first(std::min<std::size_t>(suspects.size(), kMaxSuspectsSent));
    for (const LiveSuspect &suspect : sent)
        array.append(QJsonObject { { QStringLiteral("kind"), suspect.kind },
            { QStringLiteral("relay"), suspect.relay }, { QStringLiteral("other"), suspect.other },
            { QStringLiteral("reason"), suspect.reason }, { QStringLiteral("time"), double(suspect.time) } });
    return compact(
        { { QStringLiteral("type"), QStringLiteral("suspects") }, { QStringLiteral("suspects"), array },
            { QStringLiteral("more"), qint64(suspects.size() - sent.size()) },
            { QStringLiteral("raised"), raised } });
}

QByteArray beatMessage()
{
    return compact({ { QStringLiteral("type"), QStringLiteral("beat") } });
}

QByteArray idleMessage()
{
    return compact({ { QStringLiteral("type"), QStringLiteral("idle") } });
}

QByteArray guideMessage(const LiveGuide &guide)
{
    // The guide's fields lie directly beside the type here, while the hello message nests the same
    // fields in its guide member.
    QJsonObject message = guideObject(guide);
    message.insert(QStringLiteral("type"), QStringLiteral("guide"));
    return compact(message);
}

QByteArray phoneMessage(const QString &name)
{
    return compact({ { QStringLiteral("type"), QStringLiteral("phone") }, { QStringLiteral("name"), name } });
}

QByteArray markedMessage(const LiveMark &mark)
{
    // Only the comment is cut; the note, who and the result go out as the caller gives them.
    return compact({ { QStringLiteral("type"), QStringLiteral("marked") },
        { QStringLiteral("relay"), mark.relay }, { QStringLiteral("comment"), boundedComment(mark.comment) },
        { QStringLiteral("mark"), mark.mark }, { QStringLiteral("note"), mark.note },
        { QStringLiteral("who"), mark.who }, { QStringLiteral("result"), mark.result } });
}

QByteArray namesMessage(const QStringList &names)
{
    // Cut by the same helper as in the hello message, so both give a page the same names for the
    // same list.
    return compact({ { QStringLiteral("type"), QStringLiteral("names") },
        { QStringLiteral("names"), namesArray(names) } });
}

QByteArray refusedMessage(const QString &reason)
{
    // The reason is sent at full length, so keeping it short is up to the caller.
    return compact(
        { { QStringLiteral("type"), QStringLiteral("refused") }, { QStringLiteral("reason"), reason } });
}

QByteArray monitorMessage(const LinkStatus &monitor)
{
    // The monitor member has the same shape as in the hello message, so a page can handle both
    // alike.
    return compact({ { QStringLiteral("type"), QStringLiteral("monitor") },
        { QStringLiteral("monitor"), monitorObject(monitor) } });
}

QByteArray watchedMessage(const LiveWatched &watched)
{
    // Sends the window, the count and the ranges together, so a page can replace what it holds
    // instead of merging.
    return compact({ { QStringLiteral("type"), QStringLiteral("watched") },
        { QStringLiteral("watched"), watchedObject(watched) } });
}

} // namespace orvanel
