#include "history/HistoryRecorder.h"
#include "plc/SimulatedPlc.h"
#include "support/Printers.h"
#include "support/TempFiles.h"

#include <QDateTime>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

namespace orvanel {
namespace {

constexpr qint64 kCycleMs = 250;
constexpr RelayNumber kFirstRelay = 1000;
constexpr int kDevices = 208; // 13 channels of 16

// The list's n-th device: 1000 … 1015, 1100 … 1115, …
RelayNumber deviceAt(int n)
{
    return kFirstRelay + (n / 16) * 100 + n % 16;
}

// A machine on the simulated PLC: pressing a device's sensor sets the relays it is wired to
// (its own, unless a fault rewired it); an actuator moves a second sensor after a while; a
// chattering contact flickers while it is pressed.
class Machine {
public:
    struct Move {
        RelayNumber sensor;
        qint64 delay;
    };

    Machine()
    {
        plc.connect();
        for (int n = 0; n < kDevices; ++n)
            wiring[deviceAt(n)] = { deviceAt(n) };
    }

    void at(qint64 time, std::function<void()> event) { events.emplace(time, std::move(event)); }

    void press(qint64 time, RelayNumber sensor, qint64 hold)
    {
        if (chattering.contains(sensor)) {
            // Open and closed by turns, each for a cycle, so that every cycle sees it change.
            for (qint64 flick = 0; flick < hold; flick += kCycleMs)
                set(time + flick, sensor, (flick / kCycleMs) % 2 == 0);
            set(time + hold, sensor, false);
            return;
        }
        set(time, sensor, true);
        set(time + hold, sensor, false);
    }

    // Runs the events up to the time.
    void runUntil(qint64 time)
    {
        while (!events.empty() && events.begin()->first <= time) {
            const auto event = events.begin()->second;
            events.erase(events.begin());
            event();
        }
    }

    SimulatedPlc plc;
    std::map<RelayNumber, std::vector<RelayNumber>> wiring; // sensor → the relays it sets
    std::map<RelayNumber, Move> moves; // actuator → the sensor it moves
    std::set<RelayNumber> chattering;

private:
    void set(qint64 time, RelayNumber sensor, bool on)
    {
        at(time, [this, sensor, on] {
            for (const RelayNumber relay : wiring.at(sensor))
                plc.setRelay(relay, on ? 1 : 0);
        });
        const auto moved = moves.find(sensor);
        if (moved != moves.end())
            set(time + moved->second.delay, moved->second.sensor, on);
    }

    std::multimap<qint64, std::function<void()>> events;
};

// An engineer alone with a phone, at a person's pace: presses the sensor of the device the
// guide awaits twice (ON, OFF, ON, OFF, as one tries a switch), each held 0.3 to 2 s, takes
// 0.5 to 5 s to reach the next one, and marks a device NG after three tries in vain.
// Monitor cycles read the listed relays every 250 ms and go to the record, as the run's do.
class CheckWalk : public test::FileTest, public ::testing::WithParamInterface<unsigned> {
protected:
    CheckWalk()
        : recorder(HistoryFolders { path("history"), path("checks") }, {}, [this] { return now; })
    {
        std::vector<IoListRow> rows { { "デバイス", "コメント" } };
        for (int n = 0; n < kDevices; ++n)
            rows.push_back({ relayText(deviceAt(n)), QStringLiteral("センサ %1").arg(n) });
        Checklist &checklist = recorder.checklist();
        checklist.setIoList(rows);
        checklist.openList(writeFile("list.csv", "1000,センサ 0\r\n"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !checklist.loading(); }, 10000));
        // Every tenth device is an actuator that moves the sensor listed after it, or three
        // after it, within a second.
        for (int n = 0; n + 3 < kDevices; n += 10)
            machine.moves[deviceAt(n)] = { deviceAt(n % 20 == 0 ? n + 1 : n + 3), 500 + n % 400 };
        for (int n = 0; n < kDevices; ++n)
            listed.push_back(deviceAt(n));
    }

    qint64 between(qint64 low, qint64 high)
    {
        return std::uniform_int_distribution<qint64>(low, high)(random);
    }

    // Walks the whole list as the guide leads; the suspects raised, as the column says them.
    QStringList walk()
    {
        GuidedCheck &guide = recorder.guide();
        guide.next();
        cycle(CycleStart::Opened);
        qint64 nextAction = now + between(500, 5000);
        std::optional<RelayNumber> working;
        int tries = 0;
        const qint64 end = now + 3'600'000;
        while (now < end) {
            if (now >= nextAction) {
                const std::optional<RelayNumber> awaited = guide.awaited();
                if (!awaited)
                    break;
                if (awaited != working)
                    tries = 0;
                working = awaited;
                if (++tries > 3) {
                    recorder.checklist().markRelays({ &*awaited, 1 }, MarkKind::Failed,
                        QStringLiteral("反応なし"), QStringLiteral("スマホ: 山田"));
                    nextAction = now + between(500, 5000);
                } else {
                    const qint64 first = between(300, 2000);
                    const qint64 gap = between(300, 1000);
                    const qint64 second = between(300, 2000);
                    machine.press(now, *awaited, first);
                    machine.press(now + first + gap, *awaited, second);
                    nextAction = now + first + gap + second + between(500, 5000);
                }
            }
            now += kCycleMs;
            cycle(CycleStart::None);
        }
        // The last changes' 2 s run out.
        for (int idle = 0; idle < 12; ++idle) {
            now += kCycleMs;
            cycle(CycleStart::None);
        }
        QStringList found;
        for (const Suspect &suspect : recorder.checklist().state().suspects())
            found << suspectReason(suspect);
        return found;
    }

    // One monitor cycle over the listed relays, outside the window at 0000.
    void cycle(CycleStart start)
    {
        machine.runUntil(now);
        std::vector<RelayChange> changes;
        for (const RelayNumber relay : listed) {
            const bool on = machine.plc.relay(relay) != 0;
            const bool was = std::exchange(states[relay], on);
            if (start != CycleStart::None ? on : on != was)
                changes.push_back({ relay, on ? Edge::On : Edge::Off, QString(), start != CycleStart::None });
        }
        const std::span<const RelayNumber> none;
        recorder.cycleCompleted({ start, 0, changes,
            { listed, start != CycleStart::None ? std::span<const RelayNumber>(listed) : none, none },
            kCycleMs, kCycleMs * 2, {} });
    }

    qint64 now = QDateTime(QDate(2026, 12, 16), QTime(8, 0)).toMSecsSinceEpoch();
    Machine machine;
    HistoryRecorder recorder;
    std::vector<RelayNumber> listed;
    std::map<RelayNumber, bool> states;
    std::mt19937 random { GetParam() };
};

TEST_P(CheckWalk, AWalkThroughAWellWiredMachineRaisesNoSuspect)
{
    EXPECT_EQ(walk(), QStringList());
    const CheckSummary summary = recorder.checklist().summary();
    EXPECT_EQ(summary.total(), kDevices);
    EXPECT_EQ(summary.done, kDevices) << checkSummaryText(summary).toStdString();
}

TEST_P(CheckWalk, ASwappedPairAShortAndAChatteringContactAreEachFoundAndNothingElse)
{
    const RelayNumber swappedA = deviceAt(45); // 1213, 1214
    const RelayNumber swappedB = deviceAt(46);
    machine.wiring[swappedA] = { swappedB };
    machine.wiring[swappedB] = { swappedA };
    const RelayNumber shortA = deviceAt(86); // 1506, 1515
    const RelayNumber shortB = deviceAt(95);
    machine.wiring[shortA] = machine.wiring[shortB] = { shortA, shortB };
    machine.chattering.insert(deviceAt(124)); // 1712

    EXPECT_EQ(walk(),
        (QStringList { "1214 が変化しました (確認中: 1213)", "1506 と 1515 が常に同時に変化しています",
            "1712 が 2 秒間に 6 回変化しました" }));
    const DeviceCheck *unanswered = recorder.checklist().state().device(swappedA);
    ASSERT_NE(unanswered, nullptr);
    EXPECT_EQ(unanswered->result(), CheckResult::Failed) << "its own sensor moves another relay";
}

// Three engineers, each at a pace of their own.
INSTANTIATE_TEST_SUITE_P(Paces, CheckWalk, ::testing::Values(20261216U, 7U, 1234U));

} // namespace
} // namespace orvanel
