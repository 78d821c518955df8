#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace orvanel {

// The last number of each device a PLC has, as the host link writes it: relays as channel
// × 100 + bit, link relays (B) as a bit number (written in hexadecimal), data memory (DM)
// as a word number. Every device starts at 0.
struct DeviceRanges {
    std::int64_t lastRelay; // R
    std::int64_t lastInternalRelay; // MR
    std::int64_t lastLatchRelay; // LR
    std::int64_t lastControlRelay; // CR
    std::int64_t lastLinkRelay; // B
    std::int64_t lastDataMemory; // DM
    bool operator==(const DeviceRanges &) const = default;
};

// The ranges of the families, from the host link's published device tables.
inline constexpr DeviceRanges kKv7000Ranges { 199915, 399915, 99915, 7915, 0x7FFF, 65534 };
inline constexpr DeviceRanges kKv5000Ranges { 99915, 99915, 99915, 3915, 0x3FFF, 65534 };
inline constexpr DeviceRanges kKvNanoRanges { 59915, 59915, 19915, 8915, 0x1FFF, 32767 };
// No published table gives the KV-1000/700's: the KV-3000/5000's stand for them, so that no
// relay the PLC may have is refused beforehand; one it lacks is refused by the PLC (E0).
inline constexpr DeviceRanges kKv1000Ranges = kKv5000Ranges;

struct PlcModel {
    const char16_t *text;
    std::int32_t code;
    DeviceRanges ranges;
};

// Marks the "<XYM>" form of an entry: its code is its plain model's code plus this.
inline constexpr std::int32_t kXymCodeFlag = 0x1000;

// The model list in its order.
inline constexpr std::array<PlcModel, 8> kPlcModels { {
    { u"KV-7000", 0x020D, kKv7000Ranges },
    { u"KV-7000 <XYM>", 0x120D, kKv7000Ranges },
    { u"KV-5500/ 5000/ 3000", 0x0203, kKv5000Ranges },
    { u"KV-5500/ 5000/ 3000 <XYM>", 0x1203, kKv5000Ranges },
    { u"KV-1000/ 700", 0x0007, kKv1000Ranges },
    { u"KV-1000 <XYM>", 0x1007, kKv1000Ranges },
    { u"KV Nano [KV-N*]", 0x0208, kKvNanoRanges },
    { u"KV Nano [KV-N*] <XYM>", 0x1208, kKvNanoRanges },
} };

// A model code that a PLC answers to "?K", the model's name and the plain code of the list
// entries (with and without "<XYM>") it belongs to: that of the model with its devices.
struct AnsweredModel {
    std::int32_t answer;
    const char16_t *name;
    std::int32_t entryCode;
};

inline constexpr std::array<AnsweredModel, 19> kAnsweredModels { {
    { 63, u"KV-X550", 0x020D },
    { 62, u"KV-X500", 0x020D },
    { 61, u"KV-X530", 0x020D },
    { 60, u"KV-X520", 0x020D },
    { 59, u"KV-X310", 0x020D },
    { 58, u"KV-8000A", 0x020D },
    { 57, u"KV-8000", 0x020D },
    { 55, u"KV-7500", 0x020D },
    { 54, u"KV-7300", 0x020D },
    { 53, u"KV-5500", 0x0203 },
    { 52, u"KV-5000", 0x0203 },
    { 51, u"KV-3000", 0x0203 },
    { 50, u"KV-1000", 0x0007 },
    { 49, u"KV-700", 0x0007 },
    { 48, u"KV-700", 0x0007 },
    { 128, u"KV Nano", 0x0208 },
    { 132, u"KV Nano", 0x0208 },
    { 133, u"KV Nano", 0x0208 },
    { 134, u"KV Nano", 0x0208 },
} };

// The model a "?K" answer names; nothing for a code this program does not know (a newer model).
std::optional<AnsweredModel> answeredModel(std::int32_t answer);

// The model a "?K" answer names, with the code: "KV-7500（?K 55）", "不明な機種（?K 70）".
QString answeredModelText(std::int32_t answer);

// The devices of a list entry (by its code, with or without "<XYM>"); nothing for a code
// that is no entry.
std::optional<DeviceRanges> entryRanges(std::int32_t entryCode);
// The last relay any model of the list has: the KV-7000's, as a list's devices go with no
// model chosen.
inline constexpr std::int64_t kLastRelayOfAnyModel = kKv7000Ranges.lastRelay;
// The devices of the PLC that answers "?K" with this code; an unknown code (a newer model)
// gets the widest ranges of the list, the KV-7000's.
DeviceRanges answeredRanges(std::int32_t answer);

// The message for a PLC whose model belongs to another list entry than the one chosen (by
// its code); nothing when it belongs to the chosen one, when the answer is unknown or when
// the code is no entry of the list.
std::optional<QString> modelMismatch(std::int32_t chosenCode, std::int32_t answer);

} // namespace orvanel
