#include "app/LiveView.h"

#include "history/HistoryRecorder.h"
#include "monitor/RelayNumbers.h"
#include "serve/LiveServer.h"
#include "serve/PairingStore.h"
#include "ui/MainWindow.h"
#include "ui/ServeTab.h"

#include <QDateTime>
#include <QTextStream>

namespace orvanel {

namespace {

LiveChange::Kind liveKind(Change change)
{
    switch (change) {
    case Change::On:
        return LiveChange::Kind::On;
    case Change::Off:
        return LiveChange::Kind::Off;
    case Change::StartOn:
        break;
    }
    return LiveChange::Kind::StartOn;
}

std::vector<LiveChange> liveChanges(const RecordedCycle &cycle)
{
    std::vector<LiveChange> changes;
    changes.reserve(cycle.entries.size());
    for (const HistoryEntry &entry : cycle.entries)
        changes.push_back({ entry.time, relayText(entry.relay), liveKind(entry.change), entry.comment });
    return changes;
}

// The count and the first devices not yet done (済 or 対象外); the search ends as soon as a
// message's worth is found, so a huge list costs no more than a small one.
LiveChecklist liveChecklist(const Checklist &checklist)
{
    const Checklist::Summary summary = checklist.summary();
    LiveChecklist live { summary.done + summary.excluded, summary.total(), {} };
    for (int row = 0; row < checklist.rowCount() && int(live.unchecked.size()) < kMaxUncheckedSent; ++row) {
        const DeviceCheck &device = checklist.deviceAtRow(row);
        if (!device.done())
            live.unchecked.push_back({ relayText(device.relay), device.comment });
    }
    return live;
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

LiveView::LiveView(MainWindow &form, Dialogs &dialogs, const ServeAddress &where, QTextStream &out)
    : server_(std::make_unique<LiveServer>())
{
    server_->listen(where.address, where.port);
    // A port the system picks changes with every start, and a phone could not come back to it.
    if (where.port != 0)
        unreadPairings_ = server_->pairings().keepIn(pairingFileFor(where.port)).value_or(QString());
    url_ = pairingUrl(addressForPhones(where.address), server_->serverPort(), server_->pairing().token());
    out << "serving " << url_ << Qt::endl;
    showTab(form, dialogs, where);
    wireFeed(form);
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
        phones.push_back({ browser.digest, browser.device, QDateTime::fromMSecsSinceEpoch(browser.pairedAt),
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
void LiveView::wireFeed(MainWindow &form)
{
    HistoryRecorder &history = form.history();
    const Checklist &checklist = history.checklist();
    server_->publishChecklist(liveChecklist(checklist));
    QObject::connect(&history.checklist(), &Checklist::summaryChanged, server_.get(),
        [this, &checklist] { server_->publishChecklist(liveChecklist(checklist)); });
    server_->publishSuspects(liveSuspects(checklist));
    QObject::connect(&history.checklist(), &Checklist::suspectsChanged, server_.get(),
        [this, &checklist] { server_->publishSuspects(liveSuspects(checklist)); });
    QObject::connect(&history, &HistoryRecorder::cycleRecorded, server_.get(),
        [this](const RecordedCycle &cycle) { server_->publishChanges(liveChanges(cycle)); });
    QObject::connect(&form, &MainWindow::cycleCompleted, server_.get(), [this] { server_->publishBeat(); });
}

} // namespace orvanel
