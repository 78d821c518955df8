#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace orvanel {

struct PlcModel {
    const char16_t *text;
    std::int32_t code;
    int maxReadWords; // the most channel words one consecutive read may ask of it
};

// Marks the "<XYM>" form of an entry: its code is its plain model's code plus this.
inline constexpr std::int32_t kXymCodeFlag = 0x1000;

// The model list in its order.
inline constexpr std::array<PlcModel, 8> kPlcModels { {
    { u"KV-7000", 0x020D, 1000 },
    { u"KV-7000 <XYM>", 0x120D, 1000 },
    { u"KV-5500/ 5000/ 3000", 0x0203, 1000 },
    { u"KV-5500/ 5000/ 3000 <XYM>", 0x1203, 1000 },
    { u"KV-1000/ 700", 0x0007, 1000 },
    { u"KV-1000 <XYM>", 0x1007, 1000 },
    { u"KV Nano [KV-N*]", 0x0208, 256 },
    { u"KV Nano [KV-N*] <XYM>", 0x1208, 256 },
} };

// A model code that a PLC answers to "?K", the model's name and the plain code of the list
// entries (with and without "<XYM>") it belongs to.
struct AnsweredModel {
    std::int32_t answer;
    const char16_t *name;
    std::int32_t entryCode;
};

inline constexpr std::array<AnsweredModel, 12> kAnsweredModels { {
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

// The last relay of each list entry's models, by the entry's plain code: the KV-7000 entry
// stands for the KV-7000, KV-8000 and KV-X (to R199915), the KV-5500/5000/3000 go to
// R99915, the KV-1000/700 and the KV Nano end at R59915.
struct ModelRelays {
    std::int32_t entryCode;
    std::int64_t lastRelay;
};

inline constexpr std::array<ModelRelays, 4> kModelRelays { {
    { 0x020D, 199915 },
    { 0x0203, 99915 },
    { 0x0007, 59915 },
    { 0x0208, 59915 },
} };

// The last relay any model of the list has.
inline constexpr std::int64_t kLastRelayOfAnyModel = 199915;

// The last relay of the models of a list entry (its code with or without "<XYM>"); nothing
// for a code of no entry (no model chosen).
std::optional<std::int64_t> lastRelayOfModel(std::int32_t code);

// The most channel words one consecutive read may ask of a PLC: that of the entry its "?K"
// answer belongs to, or else of the chosen entry (by its code), or else the host link's.
int maxReadWords(std::int32_t chosenCode, std::int32_t answer);

// The message for a PLC whose model belongs to another list entry than the one chosen (by
// its code); nothing when it belongs to the chosen one, when the answer is unknown or when
// the code is no entry of the list.
std::optional<QString> modelMismatch(std::int32_t chosenCode, std::int32_t answer);

} // namespace orvanel
