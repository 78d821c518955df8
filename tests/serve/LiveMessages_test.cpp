/*
 * Checks the JSON that the LiveMessages functions build for a page, by building a message, parsing
 * it back and looking at single members. The tests care about two things: that large input is cut
 * to the kMax bounds with the rest counted in "more", and that members such as speech appear just
 * where they should.
 */
#include "serve/LiveMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// Fails the test on broken JSON but still returns an object, empty in that case, so the lookups
// that follow find nothing and do not crash.
QJsonObject parse(const QByteArray &message)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << message.toStdString();
    return document.object();
}

TEST(LiveMessages, AHugeTableOrCommentMakesNoHugeMessage)
{
    // Both lists get 5000 rows with texts of 1000 characters, well beyond what may be sent.
    LiveChecklist checklist { 1000, 6000, {}, 5000 };
    for (int i = 0; i < 5000; ++i) {
        checklist.unchecked.push_back(
            { QString::number(i), QString(1000, u'字'), QStringLiteral("NG"), QString(1000, u'x') });
        checklist.done.push_back({ QString::number(i), QString(1000, u'字') });
    }
    const QByteArray message = checklistMessage(checklist);
    const QJsonObject sent = parse(message)[u"checklist"].toObject();
    EXPECT_EQ(sent[u"unchecked"].toArray().size(), kMaxUncheckedSent);
    EXPECT_EQ(sent[u"more"].toInt(), 5000 - kMaxUncheckedSent);
    EXPECT_EQ(sent[u"done"].toArray().size(), kMaxDoneSent);
    for (const QString &text : { sent[u"unchecked"][0][u"comment"].toString(),
             sent[u"unchecked"][0][u"note"].toString(), sent[u"done"][0][u"comment"].toString() }) {
        // The ellipsis counts within the bound: a cut text is kMaxCommentSent long including it.
        EXPECT_EQ(text.size(), kMaxCommentSent);
        EXPECT_TRUE(text.endsWith(u'…'));
    }
    EXPECT_LT(message.size(), 200'000);
    QStringList names;
    for (int i = 0; i < 100; ++i)
        names << QString(40, u'名');
    EXPECT_EQ(parse(namesMessage(names))[u"names"].toArray().size(), kMaxNamesSent);
}

TEST(LiveMessages, StartingStatesAreShownButNotSpoken)
{
    const LiveChange changes[] = {
        { 5, QStringLiteral("1005"), LiveChange::Kind::StartOn, QStringLiteral("ランプ") },
        { 6, QStringLiteral("0500"), LiveChange::Kind::Off, QString() },
    };
    const QJsonArray sent = parse(changesMessage(changes, {}))[u"changes"].toArray();
    EXPECT_EQ(sent[0][u"state"].toString(), "START_ON");
    // The member is absent altogether for a starting state, not merely empty.
    EXPECT_FALSE(sent[0].toObject().contains(u"speech"));
    EXPECT_EQ(sent[1][u"state"].toString(), "OFF");
    // A relay is spelled out digit by digit, "0500" as four words, followed by the state.
    EXPECT_EQ(sent[1][u"speech"].toString(), "ゼロ ゴオ ゼロ ゼロ \r、オフ");
}

TEST(LiveMessages, SuspectsCarryTheirReasonAndAreBounded)
{
    std::vector<LiveSuspect> suspects { { QStringLiteral("wrong-device"), QStringLiteral("0013"),
        QStringLiteral("0012"), QStringLiteral("0013 が変化しました (確認中: 0012)"), 1765862739141 } };
    const QJsonObject one = parse(suspectsMessage(suspects));
    EXPECT_EQ(one[u"type"].toString(), "suspects");
    // Comparing the whole object also catches a member too many. The time is written as a double,
    // which holds a whole number of this size exactly.
    EXPECT_EQ(one[u"suspects"][0].toObject(),
        (QJsonObject { { "kind", "wrong-device" }, { "relay", "0013" }, { "other", "0012" },
            { "reason", "0013 が変化しました (確認中: 0012)" }, { "time", 1765862739141.0 } }));
    EXPECT_EQ(one[u"more"].toInt(), 0);
    // Fills up with copies of the first suspect to ten over the bound, so "more" must say 10.
    suspects.resize(kMaxSuspectsSent + 10, suspects.front());
    const QJsonObject many = parse(suspectsMessage(suspects));
    EXPECT_EQ(many[u"suspects"].toArray().size(), kMaxSuspectsSent);
    EXPECT_EQ(many[u"more"].toInt(), 10);
}

} // namespace
} // namespace orvanel
