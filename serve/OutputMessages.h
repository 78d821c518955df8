#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace orvanel {

// Whether the PC allows output tests from the phones, under whose name, and which devices
// they may switch.
struct LiveOutputs {
    bool enabled = false;
    QString inspector;
    QString offReason; // why they went off by themselves; empty otherwise
    // The list's outputs ("0500"), in list order; a message carries kMaxOutputsSent of them.
    std::vector<QString> outputs;
    bool operator==(const LiveOutputs &) const = default;
};
inline constexpr int kMaxOutputsSent = 1000;

// What a test did to an output: ON while held or pulsed, OFF once returned, and what went
// wrong ("PLC プログラムが出力を上書きしています", a failed write).
struct LiveOutput {
    QString relay;
    bool on = false;
    QString who;
    QString problem;
};

// The messages of the output tests on /live (docs/live-messages.md).
QByteArray outputsMessage(const LiveOutputs &outputs);
QByteArray outputMessage(const LiveOutput &output);

} // namespace orvanel
