#pragma once

#include "monitor/RelayNumbers.h"

#include <QString>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

namespace orvanel {

// What the record of a check makes the wiring suspect of.
enum class SuspectKind : std::uint8_t { WrongDevice = 1, MovingTogether = 2, Chattering = 3 };

// A suspect raised during a check, and who dismissed it and when.
struct Suspect {
    SuspectKind kind = SuspectKind::Chattering;
    // The device that changed (wrong device), the lower of the pair, or the one that chattered.
    RelayNumber relay = 0;
    // The device awaited (wrong device), the higher of the pair; -1 for a chattering one.
    RelayNumber other = -1;
    qint64 found = 0; // milliseconds since the epoch
    QString dismissedBy;
    qint64 dismissedAt = -1; // -1 while it stands
    QString dismissalNote; // why it was dismissed

    bool dismissed() const { return dismissedAt >= 0; }
    bool sameKindAndDevices(const Suspect &suspect) const
    {
        return kind == suspect.kind && relay == suspect.relay && other == suspect.other;
    }
    // The same suspect, dismissed or not.
    bool sameAs(const Suspect &suspect) const
    {
        return sameKindAndDevices(suspect) && found == suspect.found;
    }
    bool operator==(const Suspect &) const = default;
};

// "0013 が変化しました (確認中: 0012)", "0012 と 0013 が常に同時に変化しています",
// "0014 が 2 秒間に 6 回変化しました".
QString suspectReason(const Suspect &suspect);
// "別のデバイスが変化", "同時に変化", "チャタリング".
QString suspectKindText(SuspectKind kind);

// A suspect the detector found, with the time its evidence began: a dismissed suspect is
// raised again only from evidence that began after its dismissal.
struct SuspectFinding {
    Suspect suspect;
    qint64 since;
};

// Finds wiring suspects from the edges of the listed devices while a check runs, fed one
// cycle at a time:
// - wrong device: while a device is awaited, another listed device changes and the awaited
//   one makes no edge within 2 s of it, before or after (an actuator that moves a second
//   sensor on purpose is not suspect). The devices awaited just before are settling, not
//   wrong: their own edges that follow each other within 2 s (a bounce, a second press),
//   and other devices' changes within 2 s of their last edge (what they moved), count
//   against nobody;
// - moving together: two devices changed in the same cycles, each of them every time it
//   changed, at least 3 times;
// - chattering: a device made 6 edges within 2 s.
// Each is found once while its evidence lasts; forget() begins the evidence of a dismissed
// suspect afresh. A cycle costs a few microseconds, whatever the record holds: each device
// keeps its last edges and the devices that changed with it every time, which shrink fast.
class SuspicionFinder {
public:
    static constexpr qint64 kWrongDeviceMs = 2000;
    static constexpr std::uint32_t kTogetherTimes = 3;
    static constexpr std::size_t kChatterEdges = 6;
    static constexpr qint64 kChatterMs = 2000;
    // Changes of other devices awaiting their 2 s; further ones are not watched.
    static constexpr std::size_t kMaxWaiting = 1024;
    // Devices awaited before that may still be settling.
    static constexpr std::size_t kMaxSettling = 8;

    // The device the guided check waits for; none while nothing is awaited. Set it after the
    // cycle that completed the device awaited before was noted.
    void setAwaited(std::optional<RelayNumber> awaited);
    std::optional<RelayNumber> awaited() const { return awaited_; }

    // The listed devices that changed in the cycle at time; the suspects it completes. The
    // span lives until the next call.
    std::span<const SuspectFinding> noteCycle(qint64 time, std::span<const RelayNumber> changed);
    // A cycle without edges: the wrong devices whose 2 s ran out.
    std::span<const SuspectFinding> noteTime(qint64 now);
    // The suspect was dismissed: the evidence of its devices begins afresh.
    void forget(const Suspect &suspect);
    // A check begins or is reopened.
    void clear();

private:
    struct DeviceWatch {
        static constexpr qint64 kNever = std::numeric_limits<qint64>::min() / 2;
        qint64 lastEdge = kNever;
        qint64 edgeBefore = kNever; // the edge before the last
        std::array<qint64, kChatterEdges> recentEdges {}; // a ring of its last edge times
        std::uint8_t nextEdge = 0;
        std::uint8_t edgeCount = 0;
        bool chatterFound = false;
        // Cycles it changed in since its watch began, and the devices that changed in each.
        std::uint32_t changes = 0;
        qint64 watchedSince = 0;
        std::vector<RelayNumber> partners; // sorted
        bool waiting = false; // its change waits for the awaited device's
        std::uint64_t lastCycle = 0; // the number of the cycle it last changed in
    };
    // A device changed at time while another was awaited. The watches' places in the map
    // stay put until clear().
    struct Waiting {
        RelayNumber relay;
        RelayNumber awaited;
        qint64 time;
        DeviceWatch *watch;
        const DeviceWatch *awaitedWatch;
    };

    void noteEdge(qint64 time, RelayNumber relay, DeviceWatch &watch);
    void findChatter(qint64 time, RelayNumber relay, DeviceWatch &watch);
    void findTogether(qint64 time, RelayNumber relay, const DeviceWatch &watch);
    void awaitAwaited(qint64 time);
    bool settling(RelayNumber relay, qint64 time) const;
    void forgetSettled(qint64 now);
    void resolveWaiting(qint64 now);

    std::optional<RelayNumber> awaited_;
    // The devices awaited before, oldest first, while they may still be settling.
    std::vector<RelayNumber> settling_;
    std::unordered_map<RelayNumber, DeviceWatch> watches_;
    std::vector<Waiting> waiting_;
    // The wrong devices found for each awaited one, found once until dismissed.
    std::set<std::pair<RelayNumber, RelayNumber>> wrongFound_;
    std::vector<RelayNumber> cycle_;
    // The devices of the cycle before, and the cycles' count: when a whole group changes
    // cycle after cycle, its partners stay as they are without a comparison.
    std::vector<RelayNumber> lastCycle_;
    std::uint64_t cycleNumber_ = 0;
    bool sameAsLastCycle_ = false;
    std::vector<SuspectFinding> found_;
};

} // namespace orvanel
