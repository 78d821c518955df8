#pragma once

#include "monitor/RelayNumbers.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace orvanel {

// What a phone did to an output: switched it ON while held, let it go, or pulsed it
// (ON, then back after the pulse).
enum class OutputAction : std::uint8_t { HoldOn = 1, Release, PulseOn, PulseEnd };

// A listed input that changed after an output was written: the evidence that the output
// moved what it drives.
struct OutputFeedback {
    RelayNumber relay = 0;
    bool on = false;
    qint64 afterMs = 0; // since the write
    bool operator==(const OutputFeedback &) const = default;
};

// One write of an output from a phone, or its return: who and when, the value written and
// what the PLC read back, and the listed inputs that changed within kFeedbackMs after it.
struct OutputWrite {
    static constexpr qint64 kFeedbackMs = 2000;
    // Inputs kept per write: a chattering input cannot make one record huge.
    static constexpr std::size_t kMaxFeedback = 20;

    qint64 time = 0; // milliseconds since the epoch
    RelayNumber relay = 0;
    OutputAction action = OutputAction::HoldOn;
    std::int32_t written = 0;
    std::int32_t readBack = 0;
    QString who;
    std::vector<OutputFeedback> feedback;

    // The PLC's own program wrote the output back at once.
    bool overridden() const { return readBack != written; }
    // Whether it is the same write, told again with more feedback.
    bool sameWrite(const OutputWrite &other) const
    {
        return time == other.time && relay == other.relay && action == other.action;
    }
    bool operator==(const OutputWrite &) const = default;
};

// "ON (押している間)", "戻す", "パルス ON", "パルス終了".
QString outputActionText(OutputAction action);
// The feedback as the sheet prints it: "0003 ON +0.35 s, 0004 OFF +1.20 s"; "なし" for none.
QString outputFeedbackText(const std::vector<OutputFeedback> &feedback);
// What the phone and the sheet say when the PLC's program wrote the output back.
QString overriddenText();

} // namespace orvanel
