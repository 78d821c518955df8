#pragma once

#include "comments/CommentTable.h"
#include "history/HistoryRecorder.h"
#include "monitor/CycleReader.h"
#include "monitor/MonitorCycle.h"
#include "remote/RemoteProtocol.h"
#include "run/Connections.h"
#include "run/LinkThread.h"
#include "run/OutputTests.h"
#include "run/RemoteAnswers.h"
#include "run/RunState.h"

#include <QObject>
#include <exception>

class QTimer;

namespace orvanel {

class Announcer;
class Dialogs;
class LineDetector;
class PlcAccess;
class RemotePort;

// The run of the program, which the window, the phone view, the voice and the remote unit
// are views and clients of. It owns the PLC link on its thread, the link's status and the
// reconnect; the monitor timer and the cycle; the comment table, the record and the check
// it feeds; the remote unit's answers and the speech step. Its state is a model
// (state()); the window shows it and sends it the user's actions.
//
// One cycle: the monitor timer fires; the reads go to the link's thread; their answer
// comes back in one queued hop and is handled in this order: the monitor cycle (edges, the
// grid, the last change), the record and the check (its observer), the link's status,
// cycleCompleted, then the speech step or the timer again.
//
// Threads: the window's, but for what runs as a job on the link's thread.
class Run : public QObject {
    Q_OBJECT
public:
    static constexpr int kCycleIntervalMs = 250;
    static constexpr int kRetryLinkMs = 2000;

    // The PLC, the serial port and the voice come from the program's start and outlive the
    // run; the PLC is called on the link's thread only from here on.
    Run(PlcAccess &plc, RemotePort &port, Announcer &voice, Dialogs &dialogs, const HistoryFolders &folders,
        QObject *parent = nullptr);
    ~Run() override;
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    RunState &state() { return state_; }
    const RunState &state() const { return state_; }
    CommentTable &commentTable() { return commentTable_; }
    // The commissioning record of this run: every change, the checklist, the run's file.
    HistoryRecorder &history() { return history_; }
    // The monitor words the remote unit's "RD" reports.
    MonitorState &monitorState() { return monitor_.state(); }
    // The listed relays the cycles watch besides the window (sorted).
    const std::vector<RelayNumber> &listedRelays() const { return monitor_.listedRelays(); }
    RemotePort &remotePort() { return port_; }
    // Outputs switched from a phone, while the PC allows it.
    OutputTests &outputTests() { return outputTests_; }

    // On: a failed read shows its box without waiting, the link is tried again every
    // kRetryLinkMs, and the box closes and monitoring goes on by itself once it is back; the
    // record notes the gap. A connect of OPEN that fails is tried again so too, as OPEN
    // would, until it connects or CLOSE. Off (the default): the box, and monitoring waits
    // for OPEN.
    void setReconnect(bool on) { reconnect_ = on; }

    // OPEN and CLOSE; the view must outlive the run's link.
    QStringList portEntries(const IniFile &settings) { return connections_.portEntries(settings); }
    void open(ConnectionView &view) { connections_.open(view, openFailure(view)); }
    void close(ConnectionView &view);
    // OPEN's answer: monitoring runs exactly while the link it opened is active, and a
    // link it opened starts the record afresh.
    void setMonitoring(bool on);
    // The remote unit's lines are taken while its port is open.
    void setRemoteListening(bool on);
    // 反転: inverts the selected relay on the link; nothing while the link is down.
    void invertSelected();
    // Hands the comment table's rows to the checklist, and its devices to the cycles;
    // edits do so by themselves once typing pauses.
    void refreshIoList();
    // At the end: the PLC link (its thread ends), then the port.
    void end();

    // Whether a call on the link waits for its answer.
    bool linkBusy() const { return link_.busy(); }
    LinkThread &link() { return link_; }

signals:
    // A monitor cycle read the PLC: the heartbeat turns, and whoever shows the cycles beats
    // with it.
    void cycleCompleted();
    // The head device or the list of watched relays changed.
    void watchedRelaysChanged();
    // Queued behind the events that wait when a cycle ends.
    void speechStepDue(QPrivateSignal);

private:
    void runMonitorCycle();
    void cycleRead(const LinkAnswer<std::optional<CycleReads>> &answer, quint64 closes);
    void readCycle(const std::optional<CycleReads> &reads);
    void cycleFailed(const std::exception &error);
    Connections::PlcOpenFailed openFailure(ConnectionView &view);
    void retryLater(const std::exception &error);
    void retryLink();
    void setLinkStatus(const LinkStatus &status);
    void applyHead();
    void answerRemoteLine(const QByteArray &line);
    void invertForRemote(const RelayAddress &relay);
    void announceLastChange();
    void voiceFinished(const std::exception_ptr &failure);
    void wireHistory();

    RemotePort &port_;
    Announcer &voice_;
    Dialogs &dialogs_;
    RunState state_;
    CommentTable commentTable_;
    HistoryRecorder history_;
    MonitorCycle monitor_;
    RemoteProtocol remote_;
    RemoteAnswers remoteAnswers_;
    QTimer *monitorTimer_;
    QTimer *retryLinkTimer_;
    QTimer *ioListTimer_;
    LineDetector *lineDetector_;
    bool reconnect_ = false;
    // The view of an OPEN whose connect failed and is tried again, until it connects or CLOSE.
    ConnectionView *reopening_ = nullptr;
    // From the end of a cycle that hands an announcement to the voice until the voice has
    // finished: no cycle runs meanwhile.
    bool speaking_ = false;
    // From the timer's tick until the cycle's reads are answered.
    bool reading_ = false;
    quint64 closes_ = 0; // CLOSEs so far: what the link answers to a call asked before one is dropped
    // Used on the link's thread only.
    CycleReader reader_;
    // Last: its thread ends first, before anything its jobs use.
    LinkThread link_;
    Connections connections_;
    // After the link: its answers are dropped once the link has ended.
    OutputTests outputTests_;
};

} // namespace orvanel
