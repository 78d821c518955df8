#pragma once

#include "history/OutputWrite.h"
#include "monitor/LinkStatus.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace orvanel {

class Checklist;
class LinkThread;
class PlcAccess;
class RunState;
struct RecordedCycle;

// Whether an I/O list's type column says output: 出力, OUT, OUTPUT or Y, in any width or case.
bool isOutputType(const QString &type);
// Ranges as the inspector types them, "0500-0515, 0600"; nothing when a part names no relay
// or a range runs backwards. An empty text is no range.
std::optional<std::vector<RelayRange>> outputRangesOf(const QString &text);
QString outputRangesText(const std::vector<RelayRange> &ranges);

// A page of a phone, as the server numbers them: only the page that holds an output keeps it.
using OutputPage = quint64;

// What a test did to its output, as the window and the phones show it.
struct OutputReport {
    RelayNumber relay = 0;
    bool on = false; // ON while held or pulsed; OFF once returned
    QString who;
    QString problem; // overriddenText(), or why the write failed; empty when it held
};

// Outputs switched from a phone, one at a time and only while the PC allows it. The PC
// enables the tests under the inspector's name; they switch off by themselves on CLOSE,
// at the end, when the link fails and after kIdleMs without a test. Only the listed devices
// that the list's type column declares outputs can be written (or, for a list without a
// type column, those in the ranges the inspector declared). An output held ON returns to
// its state before the test when the page lets go, goes, or stops keeping it alive for
// kReleaseAfterMs; a pulse returns after kPulseMs. Every write goes through the run's PLC
// link, as 反転's does, and is read back; each write and return is journaled in the check
// with who, when, and the listed inputs that changed within OutputWrite::kFeedbackMs.
// Nothing here writes an output unless a phone asked.
//
// Threads: the window's; the writes run on the link's.
class OutputTests : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    static constexpr int kReleaseAfterMs = 250;
    static constexpr int kPulseMs = 1000;
    static constexpr int kIdleMs = 30 * 60 * 1000;
    // A running program writes the output back within a scan: read it again this late.
    static constexpr int kVerifyMs = 200;

    OutputTests(LinkThread &link, Checklist &checklist, const RunState &state, Clock clock = {},
        QObject *parent = nullptr);
    ~OutputTests() override;

    // The PC's switch. The name is the inspector's; empty is refused (false).
    bool enable(const QString &inspector);
    // Returns an output held or pulsed, and says why the tests are off.
    void disable(const QString &why);
    bool enabled() const { return enabled_; }
    const QString &inspector() const { return inspector_; }
    // Why the tests went off by themselves; empty while on or never enabled.
    const QString &offReason() const { return offReason_; }

    // For a list without a type column.
    void setDeclaredRanges(std::vector<RelayRange> ranges);
    const std::vector<RelayRange> &declaredRanges() const { return declaredRanges_; }
    bool listHasTypes() const;
    bool isOutput(RelayNumber relay) const;
    // The listed outputs, in list order.
    std::vector<RelayNumber> outputs() const;
    // The output under test, if any.
    std::optional<RelayNumber> testing() const;

    // A phone's requests; each returns why it was refused, or nothing when taken.
    QString hold(RelayNumber relay, const QString &who, OutputPage page);
    QString keepAlive(RelayNumber relay, OutputPage page);
    QString release(RelayNumber relay, OutputPage page);
    QString pulse(RelayNumber relay, const QString &who, OutputPage page);
    // The page closed, was hidden or lost its link: what it held returns now.
    void pageGone(OutputPage page);

    // The inputs a cycle saw change, for the feedback of the writes just before.
    void cycleRecorded(const RecordedCycle &cycle);

    // What CLOSE or the end must still do on the link before it disconnects: return the
    // output under test. The tests are off from here on.
    std::function<void(PlcAccess &)> switchOffBeforeDisconnect(const QString &why);

signals:
    void enabledChanged();
    void reported(const orvanel::OutputReport &report);

private:
    // The value an output had before its test, as the link's thread read it; kUnread until
    // it was written.
    static constexpr std::int64_t kUnread = std::numeric_limits<std::int64_t>::min();
    struct Test {
        RelayNumber relay;
        OutputPage page;
        QString who;
        bool pulse;
        quint64 number;
        std::shared_ptr<std::atomic<std::int64_t>> before;
        std::optional<OutputWrite> started; // once the write was answered
    };
    QString refusal(RelayNumber relay) const;
    // With whether the list has a type column, asked once for many devices.
    bool isOutput(RelayNumber relay, bool typed) const;
    QString start(RelayNumber relay, const QString &who, OutputPage page, bool pulse);
    void verify(quint64 number);
    void returnOutput();
    void returned(RelayNumber relay, const QString &who, OutputAction action, std::int32_t written,
        std::int32_t readBack);
    void failed(const std::exception_ptr &failure);
    void journal(const OutputWrite &write);
    void restartIdle();

    LinkThread &link_;
    Checklist &checklist_;
    const RunState &state_;
    Clock clock_;
    bool enabled_ = false;
    QString inspector_;
    QString offReason_;
    std::vector<RelayRange> declaredRanges_;
    std::optional<Test> test_;
    quint64 tests_ = 0;
    // Writes whose feedback may still come in.
    std::vector<OutputWrite> awaitingFeedback_;
    QTimer *releaseTimer_;
    QTimer *pulseTimer_;
    QTimer *verifyTimer_;
    QTimer *idleTimer_;
};

} // namespace orvanel

Q_DECLARE_METATYPE(orvanel::OutputReport)
