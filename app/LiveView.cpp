#include "app/LiveView.h"

#include "history/HistoryRecorder.h"
#include "monitor/RelayNumbers.h"
#include "serve/LiveServer.h"
#include "ui/MainWindow.h"
#include "ui/ServeTab.h"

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

// The count and the first devices not yet checked; the search ends as soon as a message's
// worth is found, so a huge list costs no more than a small one.
LiveChecklist liveChecklist(const Checklist &checklist)
{
    const Checklist::Summary summary = checklist.summary();
    LiveChecklist live { summary.checked, summary.total, {} };
    for (int row = 0; row < checklist.rowCount() && int(live.unchecked.size()) < kMaxUncheckedSent; ++row) {
        const RelayNumber relay = checklist.relayAtRow(row);
        const RelayProgress *progress = checklist.progress(relay);
        if (progress == nullptr || !progress->checked())
            live.unchecked.push_back({ relayText(relay), checklist.commentAtRow(row) });
    }
    return live;
}

} // namespace

LiveView::LiveView(MainWindow &form, const ServeAddress &where, QTextStream &out)
    : server_(std::make_unique<LiveServer>())
{
    server_->listen(where.address, where.port);
    url_ = pairingUrl(addressForPhones(where.address), server_->serverPort(), server_->pairing().token());
    out << "serving " << url_ << Qt::endl;

    tab_ = new ServeTab(ServeLimits {}.maxBrowsers);
    tab_->showAddress(url_);
    form.addPage(tab_, QStringLiteral(" スマホ表示"));
    QObject::connect(server_.get(), &LiveServer::browserCountChanged, tab_, &ServeTab::showBrowserCount);
    wireFeed(form);
}

LiveView::~LiveView() = default;

// Every change the record keeps, as the cycle records it (before the window speaks); the
// checklist whenever its count moves or its list is replaced; a beat with the window's
// heartbeat, after every cycle that read the PLC.
void LiveView::wireFeed(MainWindow &form)
{
    HistoryRecorder &history = form.history();
    const Checklist &checklist = history.checklist();
    server_->publishChecklist(liveChecklist(checklist));
    QObject::connect(&history.checklist(), &Checklist::summaryChanged, server_.get(),
        [this, &checklist] { server_->publishChecklist(liveChecklist(checklist)); });
    QObject::connect(&history, &HistoryRecorder::cycleRecorded, server_.get(),
        [this](const RecordedCycle &cycle) { server_->publishChanges(liveChanges(cycle)); });
    QObject::connect(&form, &MainWindow::cycleCompleted, server_.get(), [this] { server_->publishBeat(); });
}

} // namespace orvanel
