#include "run/Run.h"

#include "core/Dialogs.h"
#include "core/ErrorReport.h"
#include "core/GuardedSignals.h"
#include "core/Logging.h"
#include "monitor/Inversion.h"
#include "plc/ModelList.h"
#include "plc/PlcAccess.h"
#include "remote/LineDetector.h"
#include "remote/RemotePort.h"
#include "run/IoList.h"
#include "speech/Announcer.h"

#include <QTimer>

namespace orvanel {

namespace {

constexpr int kIoListDelayMs = 300;

// Rethrows what a call on the link threw, but for an interruption, which whoever
// interrupted knows of: false then.
bool answered(const std::exception_ptr &failure)
{
    if (!failure)
        return true;
    try {
        std::rethrow_exception(failure);
    } catch (const PlcInterrupted &) {
        return false;
    }
}

// The voice's view of the run: the last change and the two boxes as the state holds them.
class SpeechOfState : public SpeechView {
public:
    explicit SpeechOfState(const RunState &state)
        : state_(state)
    {
    }
    bool speechChecked() const override { return state_.speech(); }
    bool commentChecked() const override { return state_.speakComment(); }
    LastChangeTexts lastChange() const override
    {
        const LastChange &change = state_.lastChange();
        return { change.relay, change.comment, change.edge };
    }

private:
    const RunState &state_;
};

} // namespace

Run::Run(PlcAccess &plc, RemotePort &port, Announcer &voice, Dialogs &dialogs, const HistoryFolders &folders,
    QObject *parent)
    : QObject(parent)
    , port_(port)
    , voice_(voice)
    , dialogs_(dialogs)
    , history_(folders)
    , monitor_(commentTable_)
    , remote_(monitor_.state())
    , remoteAnswers_(
          state_, commentTable_, port, [this](const RelayAddress &relay) { invertForRemote(relay); })
    , monitorTimer_(new QTimer(this))
    , retryLinkTimer_(new QTimer(this))
    , ioListTimer_(new QTimer(this))
    , lineDetector_(new LineDetector(LineDetector::kTimeoutMs, this))
    , link_(plc)
    , connections_(link_, plc.serialDevice(), port, dialogs)
    , outputTests_(link_, history_.checklist(), state_)
{
    monitorTimer_->setObjectName(QStringLiteral("monitorTimer"));
    monitorTimer_->setInterval(kCycleIntervalMs);
    retryLinkTimer_->setObjectName(QStringLiteral("retryLinkTimer"));
    retryLinkTimer_->setSingleShot(true);
    retryLinkTimer_->setInterval(kRetryLinkMs);
    lineDetector_->setObjectName(QStringLiteral("lineDetector"));
    ioListTimer_->setObjectName(QStringLiteral("ioListTimer"));

    connectGuarded(dialogs_, monitorTimer_, &QTimer::timeout, this, [this] { runMonitorCycle(); });
    connectGuarded(dialogs_, retryLinkTimer_, &QTimer::timeout, this, [this] { retryLink(); });
    connect(
        this, &Run::speechStepDue, this, [this] { runGuarded(dialogs_, [this] { announceLastChange(); }); },
        Qt::QueuedConnection);
    connect(&voice_, &Announcer::finished, this, &Run::voiceFinished);
    connectGuarded(dialogs_, &state_, &RunState::headChanged, this, [this] { applyHead(); });
    connect(&port_, &RemotePort::bytesReceived, lineDetector_, &LineDetector::feed);
    connectGuarded(dialogs_, lineDetector_, &LineDetector::lineReceived, this,
        [this](const QByteArray &line) { answerRemoteLine(line); });
    wireHistory();
}

Run::~Run()
{
    end();
}

void Run::wireHistory()
{
    monitor_.setObserver(&history_);
    // The box comes after the cycle, which goes on meanwhile.
    for (const auto said : { &HistoryRecorder::fileFailed, &HistoryRecorder::noticed })
        connect(
            &history_, said, this, [this](const QString &message) { dialogs_.showInformation(message); },
            Qt::QueuedConnection);
    ioListTimer_->setSingleShot(true);
    ioListTimer_->setInterval(kIoListDelayMs);
    connectGuarded(dialogs_, ioListTimer_, &QTimer::timeout, this, [this] { refreshIoList(); });
    const auto tableChanged = [this] { ioListTimer_->start(); };
    connect(&commentTable_, &QAbstractItemModel::dataChanged, this, tableChanged);
    connect(&commentTable_, &QAbstractItemModel::modelReset, this, tableChanged);
    connect(&commentTable_, &QAbstractItemModel::rowsInserted, this, tableChanged);
    connect(&commentTable_, &QAbstractItemModel::rowsRemoved, this, tableChanged);
    // Another model may end its relays elsewhere.
    connect(&state_, &RunState::plcModelChanged, this, tableChanged);
    connect(&history_, &HistoryRecorder::cycleRecorded, &outputTests_, &OutputTests::cycleRecorded);
}

// The comment table's rows as the checklist's I/O list, whose relays the cycles watch.
void Run::refreshIoList()
{
    // Relays up to the chosen model's last one; with none chosen, to the last any model has.
    const std::optional<DeviceRanges> ranges = entryRanges(state_.plcModelCode());
    const RelayNumber lastRelay = ranges ? ranges->lastRelay : kLastRelayOfAnyModel;
    // The lookup reads the rows as the checklist does: one relay per row, or none.
    commentTable_.setLastRelay(lastRelay);
    history_.checklist().setLastRelay(lastRelay);
    history_.checklist().setIoList(ioListRows(commentTable_));
    if (monitor_.setListedRelays(history_.checklist().relays()))
        emit watchedRelaysChanged();
}

void Run::end()
{
    monitorTimer_->stop();
    retryLinkTimer_->stop();
    connections_.shutdown(outputTests_.switchOffBeforeDisconnect(QStringLiteral("プログラムの終了")));
}

void Run::setMonitoring(bool on)
{
    if (!on) {
        monitorTimer_->stop();
        // A connect tried again that answered without a link is tried again too.
        if (reopening_)
            retryLinkTimer_->start();
        return;
    }
    reopening_ = nullptr;
    retryLinkTimer_->stop();
    monitor_.linkOpened();
    history_.checklist().setPlcModel(state_.plcModelText());
    // The check names the model the PLC itself answered, beside the one chosen.
    link_.ask<std::optional<std::int32_t>>([](PlcAccess &plc) { return plc.modelAnswer(); },
        [this](const LinkAnswer<std::optional<std::int32_t>> &answer) {
            if (answer.failure)
                return;
            if (answer.value)
                history_.checklist().setPlcAnswer(answeredModelText(*answer.value));
        });
    if (!monitorTimer_->isActive())
        monitorTimer_->start();
}

void Run::setRemoteListening(bool on)
{
    lineDetector_->setEnabled(on);
}

// A cycle whose reads were asked before CLOSE is no cycle of the link that CLOSE left.
void Run::close(ConnectionView &view)
{
    ++closes_;
    reopening_ = nullptr;
    connections_.close(view, outputTests_.switchOffBeforeDisconnect(QStringLiteral("CLOSE")));
    setLinkStatus({ LinkStatus::Kind::Stopped, notConnectedReason() });
}

// The timer stays stopped while the link reads and while the announcement is spoken, so
// that cycles never overlap and the next one begins a period after the last one ended.
void Run::runMonitorCycle()
{
    monitorTimer_->stop();
    if (speaking_ || reading_)
        return;
    reading_ = true;
    const ReadOrder order = monitor_.order(state_);
    link_.ask<std::optional<CycleReads>>(
        [this, order](PlcAccess &plc) -> std::optional<CycleReads> {
            if (!plc.isActive())
                return std::nullopt;
            return reader_.read(plc, order);
        },
        [this, closes = closes_](
            const LinkAnswer<std::optional<CycleReads>> &answer) { cycleRead(answer, closes); });
}

void Run::cycleRead(const LinkAnswer<std::optional<CycleReads>> &answer, quint64 closes)
{
    reading_ = false;
    runGuarded(dialogs_, [&] {
        if (closes != closes_) {
            monitor_.readsStopped();
            monitorTimer_->start();
            return;
        }
        try {
            if (answer.failure)
                std::rethrow_exception(answer.failure);
            readCycle(answer.value);
        } catch (const std::exception &error) {
            monitor_.readsStopped();
            cycleFailed(error);
        }
    });
}

// The words of a head device left while the link read them are dropped: the next cycle
// reads the new one.
void Run::readCycle(const std::optional<CycleReads> &reads)
{
    if (!reads) {
        monitor_.readsStopped();
        // Only CLOSE takes a link down on purpose, and it says so before the next cycle.
        if (reconnect_ && state_.linkStatus().kind == LinkStatus::Kind::Monitoring)
            throw PlcError(QStringLiteral("PLC との接続が切れました"));
        setLinkStatus({ LinkStatus::Kind::Stopped, notConnectedReason() });
        monitorTimer_->start();
        return;
    }
    if (reads->head != state_.head()) {
        monitorTimer_->start();
        return;
    }
    const CycleResult result = monitor_.apply(state_, *reads);
    setLinkStatus({ LinkStatus::Kind::Monitoring, {} });
    emit cycleCompleted();
    if (result == CycleResult::Edges && state_.speech() && voice_.hasVoice()) {
        speaking_ = true;
        // Events that wait (a click, a remote command) run first and may change the
        // state; the voice then speaks the last change as it is.
        emit speechStepDue(QPrivateSignal());
        return;
    }
    monitorTimer_->start();
}

// The timer stays stopped. Without reconnecting, the box waits for its OK and monitoring
// for OPEN; with it, the box shows once a gap, and the link is tried again until it reads.
void Run::cycleFailed(const std::exception &error)
{
    const QString reason = exceptionMessage(error);
    outputTests_.disable(QStringLiteral("PLC との通信に失敗しました: %1").arg(reason));
    if (!reconnect_) {
        setLinkStatus({ LinkStatus::Kind::Stopped, reason });
        dialogs_.showInformation(informationText(error));
        return;
    }
    if (state_.linkStatus().kind != LinkStatus::Kind::Reconnecting)
        history_.noteLinkLost(reason);
    retryLater(error);
}

// With reconnecting on, a PLC still off when OPEN is pressed (a machine switched on later)
// is waited for as one that went away: no OK to click, and monitoring begins by itself. A
// failure answered after CLOSE is dropped: CLOSE ended the tries.
Connections::PlcOpenFailed Run::openFailure(ConnectionView &view)
{
    return [this, &view, closes = closes_](const std::exception &error) {
        if (!reconnect_)
            return false;
        if (closes == closes_) {
            // A tick left running by CLOSE would read nothing and call the link stopped.
            monitorTimer_->stop();
            reopening_ = &view;
            retryLater(error);
        }
        return true;
    };
}

// The box once a gap, without waiting for its OK, and a try every kRetryLinkMs.
void Run::retryLater(const std::exception &error)
{
    if (state_.linkStatus().kind != LinkStatus::Kind::Reconnecting) {
        setLinkStatus({ LinkStatus::Kind::Reconnecting, exceptionMessage(error) });
        dialogs_.showNotice(informationText(error));
    }
    retryLinkTimer_->start();
}

// A link that connects is read by a cycle at once: only a cycle that reads ends the gap.
// Whatever fails here (a PLC still gone, a laptop just resumed) only waits for the next try.
void Run::retryLink()
{
    if (reopening_) {
        connections_.openPlc(*reopening_, openFailure(*reopening_));
        return;
    }
    link_.ask<bool>(
        [](PlcAccess &plc) {
            if (!plc.isActive()) {
                try {
                    plc.connect();
                } catch (const PlcInterrupted &) {
                    throw;
                } catch (const std::exception &error) {
                    qCInfo(lcPlc).noquote() << "reconnecting failed:" << exceptionMessage(error);
                }
            }
            return plc.isActive();
        },
        [this, closes = closes_](const LinkAnswer<bool> &answer) {
            if (closes != closes_ || answer.failure)
                return;
            if (answer.value)
                runGuarded(dialogs_, [this] { runMonitorCycle(); });
            else
                retryLinkTimer_->start();
        });
}

void Run::setLinkStatus(const LinkStatus &status)
{
    const bool wasReconnecting = state_.linkStatus().kind == LinkStatus::Kind::Reconnecting;
    if (!state_.setLinkStatus(status))
        return;
    if (status.kind != LinkStatus::Kind::Reconnecting) {
        retryLinkTimer_->stop();
        if (wasReconnecting)
            dialogs_.closeNotice();
    }
}

void Run::applyHead()
{
    monitor_.headChanged(state_);
    emit watchedRelaysChanged();
}

// The outcome colours the selected relay, if it is still the one selected.
void Run::invertSelected()
{
    const RelayNumber relay = state_.selected();
    link_.ask<std::optional<InversionOutcome>>(
        [relay](PlcAccess &plc) { return invertSelectedRelay(plc, relay); },
        [this, relay, selected = state_.selectedText()](
            const LinkAnswer<std::optional<InversionOutcome>> &answer) {
            runInformationGuarded(dialogs_, [&] {
                if (!answered(answer.failure) || !answer.value)
                    return;
                // The relay's next edge is the PC's, not the field's.
                if (*answer.value != InversionOutcome::Unchanged)
                    history_.checklist().noteInversion(relay);
                if (state_.selectedText() == selected)
                    state_.setInversion(*answer.value);
            });
        });
}

void Run::answerRemoteLine(const QByteArray &line)
{
    remote_.handleLine(remoteAnswers_, line);
}

// The remote unit waits for the reply: its next line is taken only then. A failure goes to
// the general error report, and no reply is sent.
void Run::invertForRemote(const RelayAddress &relay)
{
    lineDetector_->answerLater();
    link_.ask<InversionResult>([relay](PlcAccess &plc) { return invertRelay(plc, relay); },
        [this, relay](const LinkAnswer<InversionResult> &answer) {
            runGuarded(dialogs_, [&] {
                if (!answered(answer.failure))
                    return;
                if (answer.value.before != answer.value.after)
                    history_.checklist().noteInversion(RelayNumber(relay.number()));
                RemoteProtocol::answerInversion(remoteAnswers_, answer.value);
            });
            lineDetector_->answered();
        });
}

void Run::announceLastChange()
{
    voice_.announce(lastChangeAnnouncement(SpeechOfState(state_)));
}

// A voice that failed ends the cycle as a failing read does: the box, and monitoring
// pauses until OPEN.
void Run::voiceFinished(const std::exception_ptr &failure)
{
    speaking_ = false;
    runInformationGuarded(dialogs_, [&] {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            setLinkStatus({ LinkStatus::Kind::Stopped, exceptionMessage(error) });
            throw;
        }
        monitorTimer_->start();
    });
}

} // namespace orvanel
