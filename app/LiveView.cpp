#include "app/LiveView.h"

#include "history/HistoryRecorder.h"
#include "monitor/RelayNumbers.h"
#include "run/OutputTests.h"
#include "run/Run.h"
#include "serve/LiveServer.h"
#include "serve/PairingStore.h"
#include "ui/MainWindow.h"
#include "ui/OutputTestsPane.h"
#include "ui/ServeTab.h"

#include <QDateTime>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace orvanel {

static_assert(kMaxPhoneNameCharacters == DeviceMark::kMaxNameCharacters,
    "a phone's holder may take any name the PC lets one type");

namespace {

LiveChange::Kind liveKind(Change change)
{
    switch (change) {
    case Change::On:
        return LiveChange::Kind::On;
    case Change::Off:
        return LiveChange::Kind::Off;
    case Change::StartOn:
    case Change::LinkLost: // rows about the link are not sent as changes
    case Change::LinkBack:
        break;
    }
    return LiveChange::Kind::StartOn;
}

std::vector<LiveChange> liveChanges(const RecordedCycle &cycle)
{
    std::vector<LiveChange> changes;
    changes.reserve(cycle.entries.size());
    for (const HistoryEntry &entry : cycle.entries)
        if (!isLinkNote(entry.change))
            changes.push_back({ entry.time, relayText(entry.relay), liveKind(entry.change), entry.comment });
    return changes;
}

// When a 済 device was seen both ways (since a revised list set it back, if one did).
qint64 doneAt(const DeviceCheck &device)
{
    const bool rechecked = device.recheck.since >= 0;
    return std::max(rechecked ? device.recheck.firstOn : device.firstOn,
        rechecked ? device.recheck.firstOff : device.firstOff);
}

// The devices that became 済 last, newest first.
std::vector<UncheckedDevice> recentlyDone(std::span<const DeviceCheck> listed)
{
    std::vector<const DeviceCheck *> done;
    for (const DeviceCheck &device : listed)
        if (device.result() == CheckResult::Done)
            done.push_back(&device);
    const auto kept = std::min<std::size_t>(done.size(), kMaxDoneSent);
    std::partial_sort(done.begin(), done.begin() + std::ptrdiff_t(kept), done.end(),
        [](const DeviceCheck *a, const DeviceCheck *b) { return doneAt(*a) > doneAt(*b); });
    std::vector<UncheckedDevice> live;
    for (std::size_t i = 0; i < kept; ++i)
        live.push_back({ relayText(done[i]->relay), done[i]->comment });
    return live;
}

// The count, the first devices not 済 with their marks' notes (the search ends as soon as a
// message's worth is found), and the devices done last.
LiveChecklist liveChecklist(const Checklist &checklist)
{
    const Checklist::Summary summary = checklist.summary();
    LiveChecklist live { summary.done + summary.excluded, summary.total(), {},
        summary.total() - summary.done };
    const std::span<const DeviceCheck> listed = checklist.state().listed();
    for (const DeviceCheck &device : listed) {
        if (int(live.unchecked.size()) == kMaxUncheckedSent)
            break;
        if (const CheckResult result = device.result(); result != CheckResult::Done)
            live.unchecked.push_back(
                { relayText(device.relay), device.comment, resultText(result), device.mark.note });
    }
    live.done = recentlyDone(listed);
    return live;
}

// What remains when no listed device awaits its edges any longer; none while one does (the
// guide's 次の確認 would bring it up) or for an empty list.
std::optional<LiveFinished> finishedCheck(const CheckState &state)
{
    LiveFinished finished;
    for (const DeviceCheck &device : state.listed()) {
        const CheckResult result = device.result();
        if (result == CheckResult::Unchecked || result == CheckResult::Recheck)
            return std::nullopt;
        finished.failed += result == CheckResult::Failed ? 1 : 0;
        finished.onHold += result == CheckResult::OnHold ? 1 : 0;
    }
    return state.listed().empty() ? std::nullopt : std::optional(finished);
}

LiveGuide liveGuide(const Checklist &checklist, const GuidedCheck &guide, std::optional<RelayNumber> done)
{
    LiveGuide live;
    if (const std::optional<GuideStep> step = guide.step()) {
        live.awaited = UncheckedDevice { relayText(step->relay), step->comment };
        live.awaiting = step->awaiting == Awaiting::On ? QStringLiteral("ON") : QStringLiteral("OFF");
    } else {
        live.finished = finishedCheck(checklist.state());
    }
    if (const DeviceCheck *device = done ? checklist.state().device(*done) : nullptr)
        live.done = UncheckedDevice { relayText(device->relay), device->comment };
    return live;
}

// The names the check knows, first met first: its 確認者, who marked its devices and who
// dismissed its suspects; only those a phone may take as its own.
QStringList knownNames(const CheckState &state)
{
    QStringList names;
    QSet<QString> seen;
    const auto add = [&](const QString &name) {
        if (names.size() < kMaxNamesSent && !seen.contains(name)) {
            seen.insert(name);
            if (phoneName(name) == name)
                names << name;
        }
    };
    add(state.inspector);
    for (const DeviceCheck &device : state.listed())
        add(device.mark.who);
    for (const Suspect &suspect : state.suspects())
        add(suspect.dismissedBy);
    return names;
}

MarkKind markKind(BrowserRequest::Mark mark)
{
    switch (mark) {
    case BrowserRequest::Mark::Excluded:
        return MarkKind::Excluded;
    case BrowserRequest::Mark::Failed:
        return MarkKind::Failed;
    case BrowserRequest::Mark::OnHold:
        return MarkKind::OnHold;
    case BrowserRequest::Mark::Cancel:
        break;
    }
    return MarkKind::None;
}

// A page's mark as the checklist now has it, for the page's confirmation.
LiveMark liveMark(const DeviceCheck &device, const BrowserRequest &request, const QString &who)
{
    return { relayText(device.relay), device.comment, markName(request.mark), request.note, who,
        resultText(device.result()) };
}

// A page's request, taken into the checklist and its guide only; why not, when it is not.
RequestOutcome answerPhone(HistoryRecorder &history, const BrowserRequest &request, const QString &who)
{
    Checklist &checklist = history.checklist();
    const int index = checklist.state().indexOf(request.relay);
    const bool listed = index >= 0 && std::size_t(index) < checklist.state().listed().size();
    if (request.kind == BrowserRequest::Kind::Next) {
        history.guide().next();
        return {};
    }
    if (!listed)
        return { QStringLiteral("%1 はチェックリストにありません").arg(relayText(request.relay)) };
    if (request.kind == BrowserRequest::Kind::Guide)
        return { history.guide().pick(request.relay)
                ? QString()
                : QStringLiteral("%1 は確認済みか対象外、NG です").arg(relayText(request.relay)) };
    const RelayNumber relays[] { request.relay };
    checklist.markRelays(relays, markKind(request.mark), request.note, who);
    return { {}, liveMark(*checklist.state().device(request.relay), request, who) };
}

// A phone's output request, to the run's output tests and nowhere else.
QString answerOutput(OutputTests &tests, const BrowserRequest &request, const QString &who, quint64 page)
{
    switch (request.output) {
    case BrowserRequest::Output::Hold:
        return tests.hold(request.relay, who, page);
    case BrowserRequest::Output::Keep:
        return tests.keepAlive(request.relay, page);
    case BrowserRequest::Output::Release:
        return tests.release(request.relay, page);
    case BrowserRequest::Output::Pulse:
        break;
    }
    return tests.pulse(request.relay, who, page);
}

LiveOutputs liveOutputs(const OutputTests &tests)
{
    LiveOutputs live { tests.enabled(), tests.inspector(), tests.offReason(), {} };
    for (const RelayNumber relay : tests.outputs())
        live.outputs.push_back(relayText(relay));
    return live;
}

LiveWatched liveWatched(const Run &run)
{
    const std::vector<RelayNumber> &listed = run.listedRelays();
    return { windowRange(run.state().head()), int(listed.size()), relayRanges(listed) };
}

QString liveSuspectKind(SuspectKind kind)
{
    switch (kind) {
    case SuspectKind::WrongDevice:
        return QStringLiteral("wrong-device");
    case SuspectKind::MovingTogether:
        return QStringLiteral("moving-together");
    case SuspectKind::Chattering:
        break;
    }
    return QStringLiteral("chattering");
}

// The suspects that stand, newest first.
std::vector<LiveSuspect> liveSuspects(const Checklist &checklist)
{
    std::vector<LiveSuspect> live;
    const std::vector<Suspect> &suspects = checklist.state().suspects();
    for (auto suspect = suspects.rbegin(); suspect != suspects.rend(); ++suspect)
        if (!suspect->dismissed())
            live.push_back({ liveSuspectKind(suspect->kind), relayText(suspect->relay),
                suspect->other < 0 ? QString() : relayText(suspect->other), suspectReason(*suspect),
                suspect->found });
    return live;
}

} // namespace

LiveView::LiveView(Run &run, MainWindow &form, Dialogs &dialogs, const ServeAddress &where,
    const QString &dataFolder, QTextStream &out)
    : server_(std::make_unique<LiveServer>())
{
    server_->listen(where.address, where.port);
    // A port the system picks changes with every start, and a phone could not come back to it.
    if (where.port != 0)
        unreadPairings_
            = server_->pairings().keepIn(pairingFileFor(dataFolder, where.port)).value_or(QString());
    url_ = pairingUrl(addressForPhones(where.address), server_->serverPort(), server_->pairing().token());
    out << "serving " << url_ << Qt::endl;
    showTab(form, dialogs, where);
    wireFeed(run);
    wireGuide(run);
    wireOutputs(run, form);
}

void LiveView::showTab(MainWindow &form, Dialogs &dialogs, const ServeAddress &where)
{
    tab_ = new ServeTab(ServeLimits {}.maxBrowsers, dialogs);
    tab_->showAddress(url_);
    if (const std::optional<QHostAddress> instead = phoneAddressInstead(where.address))
        tab_->showLoopbackOnly(
            instead->isLoopback() ? QString() : instead->toString(), server_->serverPort());
    tab_->showPairingsKept(where.port != 0);
    showPairings();
    form.addPage(tab_, QStringLiteral(" スマホ表示"));
    QObject::connect(server_.get(), &LiveServer::browserCountChanged, tab_, &ServeTab::showBrowserCount);
    QObject::connect(server_.get(), &LiveServer::pairingsChanged, tab_, [this] { showPairings(); });
    QObject::connect(tab_, &ServeTab::revokeRequested, server_.get(), [this](const QList<QByteArray> &ids) {
        for (const QByteArray &id : ids)
            server_->revoke(id);
    });
}

void LiveView::showPairings()
{
    std::vector<PairedPhone> phones;
    for (const PairedBrowser &browser : server_->pairings().browsers())
        phones.push_back({ browser.digest,
            browser.name.isEmpty() ? browser.device
                                   : QStringLiteral("%1（%2）").arg(browser.device, browser.name),
            QDateTime::fromMSecsSinceEpoch(browser.pairedAt),
            QDateTime::fromMSecsSinceEpoch(browser.lastSeen) });
    tab_->showPairings(phones);
    const QString &unsaved = server_->pairings().saveError();
    tab_->showPairingProblem(unsaved.isEmpty() ? unreadPairings_ : unsaved);
}

LiveView::~LiveView() = default;

// Every change the record keeps, as the cycle records it (before the window speaks); the
// checklist whenever its count moves or its list is replaced; the wiring suspects that
// stand whenever one is raised or dismissed; a beat with the window's
// heartbeat, after every cycle that read the PLC.
void LiveView::wireFeed(Run &run)
{
    HistoryRecorder &history = run.history();
    const Checklist &checklist = history.checklist();
    publishChecklist(checklist);
    QObject::connect(&history.checklist(), &Checklist::summaryChanged, server_.get(),
        [this, &checklist] { publishChecklist(checklist); });
    server_->publishSuspects(liveSuspects(checklist));
    // Another check's suspects were not raised now: the page does not alarm for them.
    QObject::connect(&history.checklist(), &Checklist::checkOpened, server_.get(),
        [this] { suspectsOfOtherCheck_ = true; });
    QObject::connect(&history.checklist(), &Checklist::suspectsChanged, server_.get(), [this, &checklist] {
        server_->publishSuspects(liveSuspects(checklist), std::exchange(suspectsOfOtherCheck_, false));
    });
    QObject::connect(&history, &HistoryRecorder::cycleRecorded, server_.get(),
        [this](const RecordedCycle &cycle) { server_->publishChanges(liveChanges(cycle)); });
    QObject::connect(&run, &Run::cycleCompleted, server_.get(), [this] { server_->publishBeat(); });
    wireLinkFeed(run);
}

// Whether the cycles read the PLC, as soon as it changes; what they watch, whenever the
// head device or the list changes.
void LiveView::wireLinkFeed(Run &run)
{
    server_->publishMonitor(run.state().linkStatus());
    server_->publishWatched(liveWatched(run));
    QObject::connect(&run.state(), &RunState::linkStatusChanged, server_.get(),
        [this](const LinkStatus &status) { server_->publishMonitor(status); });
    QObject::connect(&run, &Run::watchedRelaysChanged, server_.get(),
        [this, &run] { server_->publishWatched(liveWatched(run)); });
}

// The guide's every move goes to the phones, and a phone's request goes to the checklist
// and the guide: nowhere else.
void LiveView::wireGuide(Run &run)
{
    HistoryRecorder &history = run.history();
    publishGuide(history, std::nullopt);
    QObject::connect(&history.guide(), &GuidedCheck::stepChanged, server_.get(),
        [this, &history](std::optional<RelayNumber> done) { publishGuide(history, done); });
    server_->acceptRequests([&history](const BrowserRequest &request, const QString &who) {
        return answerPhone(history, request, who);
    });
    wireCheckChanges(history);
}

// Sent when it changed: a count, or a mark that changes no count (保留 set or taken back).
void LiveView::publishChecklist(const Checklist &checklist)
{
    LiveChecklist live = liveChecklist(checklist);
    if (live == checklist_)
        return;
    checklist_ = live;
    server_->publishChecklist(std::move(live));
}

void LiveView::publishGuide(HistoryRecorder &history, std::optional<RelayNumber> done)
{
    LiveGuide guide = liveGuide(history.checklist(), history.guide(), done);
    server_->publishGuide(guide);
    guide.done.reset();
    guide_ = std::move(guide);
}

// A mark or an edge may end the check, change a device's note or bring a name it did not
// know, without the guide moving or a count changing: what the phones show of them follows
// the check's every change. One action (a cycle's edges, many rows marked at once) changes
// many rows one by one: the phones are told once, after it.
void LiveView::wireCheckChanges(HistoryRecorder &history)
{
    const Checklist &checklist = history.checklist();
    const auto follow = [this, &history] {
        if (liveGuide(history.checklist(), history.guide(), std::nullopt) != guide_)
            publishGuide(history, std::nullopt);
        publishChecklist(history.checklist());
        server_->publishNames(knownNames(history.checklist().state()));
    };
    follow();
    auto *after = new QTimer(server_.get());
    after->setSingleShot(true);
    after->setInterval(0);
    QObject::connect(after, &QTimer::timeout, server_.get(), follow);
    const auto followLater = [after] { after->start(); };
    QObject::connect(&checklist, &Checklist::dataChanged, after, followLater);
    QObject::connect(&checklist, &Checklist::rowsRemoved, after, followLater);
    QObject::connect(&checklist, &Checklist::rowsInserted, after, followLater);
    QObject::connect(&checklist, &Checklist::modelReset, after, followLater);
    QObject::connect(&checklist, &Checklist::suspectsChanged, after, followLater);
}

} // namespace orvanel

namespace orvanel {

// The PC's switch in the phone tab, the tab's caption in red while the tests are on, and
// the phones told of both and of every test; a phone's output request goes to the tests,
// and a page that goes returns what it held.
void LiveView::wireOutputs(Run &run, MainWindow &form)
{
    OutputTests &tests = run.outputTests();
    outputsPane_ = new OutputTestsPane;
    tab_->addPane(outputsPane_);
    outputsPane_->setInspector(run.history().checklist().state().inspector);
    // Through the server, which ends with this view, before the window and the run do.
    QObject::connect(outputsPane_, &OutputTestsPane::enableRequested, server_.get(),
        [this, &tests](const QString &inspector, const QString &rangesText) {
            const std::optional<std::vector<RelayRange>> ranges = outputRangesOf(rangesText);
            if (!ranges) {
                outputsPane_->showProblem(QStringLiteral("出力の範囲が読めません: %1").arg(rangesText));
                return;
            }
            tests.setDeclaredRanges(*ranges);
            if (!tests.enable(inspector))
                outputsPane_->showProblem(QStringLiteral("確認者の名前を入れてください"));
        });
    QObject::connect(
        outputsPane_, &OutputTestsPane::disableRequested, &tests, [&tests] { tests.disable({}); });
    const auto changed = [this, &run, &form] { showOutputs(run, form); };
    QObject::connect(&tests, &OutputTests::enabledChanged, server_.get(), changed);
    QObject::connect(&run.history().checklist(), &QAbstractItemModel::modelReset, server_.get(), changed);
    QObject::connect(&tests, &OutputTests::reported, server_.get(), [this](const OutputReport &report) {
        server_->publishOutput({ relayText(report.relay), report.on, report.who, report.problem });
    });
    QObject::connect(server_.get(), &LiveServer::pageGone, &tests, &OutputTests::pageGone);
    server_->acceptOutputRequests([&tests](const BrowserRequest &request, const QString &who, quint64 page) {
        return answerOutput(tests, request, who, page);
    });
    showOutputs(run, form);
}

void LiveView::showOutputs(Run &run, MainWindow &form)
{
    const OutputTests &tests = run.outputTests();
    const LiveOutputs live = liveOutputs(tests);
    server_->publishOutputs(live);
    outputsPane_->showState(tests.enabled(), tests.inspector(), tests.offReason(), int(live.outputs.size()),
        tests.listHasTypes());
    form.showPageCaption(tab_,
        tests.enabled() ? QStringLiteral(" スマホ表示 【出力テスト有効: %1】").arg(tests.inspector())
                        : QStringLiteral(" スマホ表示"),
        tests.enabled() ? QColor(0xc0, 0, 0) : QColor());
}

} // namespace orvanel
