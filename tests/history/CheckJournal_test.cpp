// The check journal as a stored file: a fixture written by the encoder of its day, with the
// state it reads to and its fingerprint, so that a change of the format cannot pass unseen.
// After a deliberate change of the format, ORVANEL_REWRITE_FIXTURES=1 writes the fixture
// anew (and the test then only says so); a program that reads the old files must still read
// the old fixture, kept beside it.
#include "history/CheckJournal.h"
#include "support/TempFiles.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

const QString kFolder = QStringLiteral(ORVANEL_HISTORY_DATA);

qint64 at(int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, 16), QTime(8, minute, second), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Every kind of record: the list, the meta texts, a few cycles of edges, the three marks
// and a suspect raised and dismissed.
QByteArray fixtureJournal()
{
    const ListedDevice list[]
        = { { 500, QStringLiteral("搬送モーター") }, { 501, QStringLiteral("非常停止") },
              { 502, QStringLiteral("ランプ, \"赤\"") }, { 1015, QStringLiteral("原点センサー") } };
    const CheckEdge first[] = { { at(1), 500, true }, { at(1), 1015, true } };
    const CheckEdge second[] = { { at(2), 500, false }, { at(2), 777, true } };
    const Suspect suspect { SuspectKind::WrongDevice, 777, 501, at(2), {}, -1, {} };
    Suspect dismissed = suspect;
    dismissed.dismissedBy = QStringLiteral("山田");
    dismissed.dismissedAt = at(5);
    return checkFileStart() + listRecord(at(0), list)
        + metaRecord(at(0), CheckMeta::ListFile, QStringLiteral("/home/user/盤A.csv"))
        + metaRecord(at(0), CheckMeta::PlcModel, QStringLiteral("KV-7000"))
        + metaRecord(at(0), CheckMeta::Inspector, QStringLiteral("山田")) + edgesRecord(at(1), first)
        + edgesRecord(at(2), second) + suspectRecord(suspect)
        + markRecord(501, { MarkKind::Failed, QStringLiteral("配線逆"), QStringLiteral("山田"), at(3) })
        + markRecord(502, { MarkKind::Excluded, {}, QStringLiteral("スマホ: 田中"), at(4) })
        + markRecord(1015, { MarkKind::OnHold, QStringLiteral("明日"), QStringLiteral("山田"), at(4, 30) })
        + suspectRecord(dismissed);
}

// The state as text, one line a fact.
QString stateText(const CheckState &state)
{
    QStringList lines { QStringLiteral("list %1").arg(state.listFile),
        QStringLiteral("plc %1").arg(state.plcModel), QStringLiteral("inspector %1").arg(state.inspector),
        QStringLiteral("started %1").arg(state.started),
        QStringLiteral("last change %1").arg(state.lastChange),
        QStringLiteral("edges seen %1").arg(state.edgesSeen),
        QStringLiteral("listed %1").arg(state.listed().size()) };
    for (const DeviceCheck &device : state.devices())
        lines << QStringLiteral("device %1 %2 on %3 off %4 edges %5 mark %6 %7 %8 %9")
                     .arg(relayText(device.relay), device.comment)
                     .arg(device.firstOn)
                     .arg(device.firstOff)
                     .arg(device.edges)
                     .arg(int(device.mark.kind))
                     .arg(device.mark.note, device.mark.who)
                     .arg(device.mark.when);
    for (const CheckEdge &edge : state.edges())
        lines << QStringLiteral("edge %1 %2 %3")
                     .arg(edge.time)
                     .arg(relayText(edge.relay))
                     .arg(edge.on ? "ON" : "OFF");
    for (const Suspect &suspect : state.suspects())
        lines << QStringLiteral("suspect %1 %2 %3 found %4 dismissed %5 %6")
                     .arg(int(suspect.kind))
                     .arg(relayText(suspect.relay))
                     .arg(suspect.other)
                     .arg(suspect.found)
                     .arg(suspect.dismissedAt)
                     .arg(suspect.dismissedBy);
    return lines.join(u'\n') + u'\n';
}

class CheckJournalFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("ORVANEL_REWRITE_FIXTURES")) {
            const QByteArray journal = fixtureJournal();
            const CheckState state = readCheckFile(journal)->state;
            test::writeBytes(kFolder + QStringLiteral("/check-journal.orvchk"), journal);
            test::writeBytes(kFolder + QStringLiteral("/check-journal.state.txt"), stateText(state).toUtf8());
            test::writeBytes(
                kFolder + QStringLiteral("/check-journal.fingerprint"), checkFingerprint(state).toUtf8());
            GTEST_SKIP() << "fixture written anew";
        }
    }

    QByteArray journal = test::readBytes(kFolder + QStringLiteral("/check-journal.orvchk"));
};

TEST_F(CheckJournalFixture, TheStoredJournalReadsToItsStateAndFingerprint)
{
    const std::optional<CheckRead> read = readCheckFile(journal);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->tailDropped());
    EXPECT_EQ(stateText(read->state),
        QString::fromUtf8(test::readBytes(kFolder + QStringLiteral("/check-journal.state.txt"))));
    EXPECT_EQ(checkFingerprint(read->state),
        QString::fromUtf8(test::readBytes(kFolder + QStringLiteral("/check-journal.fingerprint"))));
}

TEST_F(CheckJournalFixture, TodaysEncoderWritesTheStoredJournalByteForByte)
{
    EXPECT_EQ(fixtureJournal(), journal);
}

} // namespace
} // namespace orvanel
