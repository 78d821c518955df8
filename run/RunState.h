#pragma once

#include "monitor/Inversion.h"
#include "monitor/LinkStatus.h"
#include "monitor/MonitorCycle.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace orvanel {

// The monitor grid: a column of row labels and a row of column labels around the window's
// ten channels of sixteen relays.
inline constexpr int kGridColumns = kBitsPerChannel + 1;
inline constexpr int kGridRows = kWindowChannels + 1;

// What both last-change displays show before the first change: the form's own text, kept
// because RD answers from it (it names no relay; RD reads it as relay 0000).
inline constexpr QStringView kDisplaysStartingText = u"Edit2";

// The last change as the displays show it: its relay and "ON" or "OFF" (both the
// displays' starting text until the first change or head change), the edge that coloured
// them (none yet), and the relay's comment.
struct LastChange {
    QString relay = kDisplaysStartingText.toString();
    QString edge = kDisplaysStartingText.toString();
    std::optional<Edge> colour;
    QString comment;
};

// The state of the run that the window shows and the phone view, the voice and the remote
// unit read: the head device, the selected relay, the last change, the monitor grid's
// texts, the last remote command line, the link's status, the PLC model chosen and
// whether speech is on. The monitor cycle writes it as its view. A text set to the one
// it holds changes nothing and says nothing, so that setting the head device to the text
// shown runs no head change.
//
// Threads: the window's only.
class RunState : public QObject, public MonitorView {
    Q_OBJECT
public:
    explicit RunState(QObject *parent = nullptr);

    // The head device as shown, such as "0000"; head() reads it as a relay number.
    const QString &headText() const { return headText_; }
    RelayNumber head() const override;
    void setHeadText(const QString &text);

    // The selected relay as shown, and the outcome of its last inversion (none since it
    // was selected).
    const QString &selectedText() const { return selectedText_; }
    RelayNumber selected() const;
    void setSelectedText(const QString &text);
    const std::optional<InversionOutcome> &inversion() const { return inversion_; }
    void setInversion(InversionOutcome outcome);

    const LastChange &lastChange() const { return lastChange_; }
    // The monitor grid's cell texts, row labels in column 0.
    const QString &cell(int column, int row) const;

    const LinkStatus &linkStatus() const { return linkStatus_; }
    // Says whether it changed.
    bool setLinkStatus(const LinkStatus &status);

    // The model list's entry chosen: its text, as the remote unit's "CPU" answers it, and its
    // code; empty and 0 for none.
    const QString &plcModelText() const { return plcModelText_; }
    std::int32_t plcModelCode() const { return plcModelCode_; }
    void setPlcModel(const QString &text, std::int32_t code);
    // Whether the last change is spoken ("音声"), and its comment with it ("コメント").
    bool speech() const { return speech_; }
    bool speakComment() const { return speakComment_; }
    void setSpeech(bool on) { speech_ = on; }
    void setSpeakComment(bool on) { speakComment_ = on; }
    // The last command line the remote unit sent.
    void showRemoteLine(const QString &line);

    // MonitorView: what the cycle writes.
    void showLastChange(const QString &relay, Edge edge) override;
    void showLastChangeComment(const QString &comment) override;
    // With a new head device the last change is gone: its relay, "ON"/"OFF" and comment.
    void clearLastChange() override;
    void setMonitorCell(int column, int row, const QString &text) override;
    void setRowLabel(int row, const QString &text) override;

signals:
    void headChanged(const QString &text);
    // The selected relay, or the outcome of its inversion.
    void selectedChanged();
    void lastChangeChanged();
    // Every write of a cell, also of the text it holds: the grid repaints it.
    void cellWritten(int column, int row, const QString &text);
    void linkStatusChanged(const orvanel::LinkStatus &status);
    void remoteLineShown(const QString &line);
    void plcModelChanged();

private:
    static std::size_t cellIndex(int column, int row) { return std::size_t(row) * kGridColumns + column; }

    QString headText_ = QStringLiteral("0000");
    QString selectedText_ = QStringLiteral("0500");
    std::optional<InversionOutcome> inversion_;
    LastChange lastChange_;
    std::array<QString, std::size_t(kGridColumns) * kGridRows> cells_;
    LinkStatus linkStatus_ { LinkStatus::Kind::Stopped, notConnectedReason() };
    QString plcModelText_;
    std::int32_t plcModelCode_ = 0;
    bool speech_ = false;
    bool speakComment_ = false;
};

} // namespace orvanel
