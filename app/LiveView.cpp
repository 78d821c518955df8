#include "app/LiveView.h"

#include "history/HistoryRecorder.h"
#include "monitor/RelayNumbers.h"
#include "plc/PlcAccess.h"
#include "serve/LiveServer.h"
#include "ui/MainWindow.h"
#include "ui/ServeTab.h"

#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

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

} // namespace

LiveView::LiveView(MainWindow &form, PlcAccess &plc, const ServeAddress &where, QTextStream &out)
    : server_(std::make_unique<LiveServer>())
{
    server_->listen(where.address, where.port);
    url_ = pairingUrl(addressForPhones(where.address), server_->serverPort(), server_->pairing().token());
    out << "serving " << url_ << Qt::endl;

    tab_ = new ServeTab(ServeLimits {}.maxBrowsers);
    tab_->showAddress(url_);
    form.tabs->addTab(tab_, QStringLiteral(" スマホ表示"));
    QObject::connect(server_.get(), &LiveServer::browserCountChanged, tab_, &ServeTab::showBrowserCount);
    wireFeed(form, plc);
}

LiveView::~LiveView() = default;

// Every change the record keeps, as the cycle records it (before the window speaks); the
// checklist whenever its count moves or its list is replaced; a beat after every cycle
// that read the PLC.
void LiveView::wireFeed(MainWindow &form, PlcAccess &plc)
{
    HistoryRecorder &history = form.history();
    const Checklist &checklist = history.checklist();
    server_->publishChecklist(liveChecklist(checklist));
    QObject::connect(&history.checklist(), &Checklist::summaryChanged, server_.get(),
        [this, &checklist] { server_->publishChecklist(liveChecklist(checklist)); });
    QObject::connect(&history, &HistoryRecorder::cycleRecorded, server_.get(),
        [this](const RecordedCycle &cycle) { server_->publishChanges(liveChanges(cycle)); });
    QObject::connect(form.monitorTimer, &QTimer::timeout, server_.get(), [this, &plc] {
        if (plc.isActive())
            server_->publishBeat();
    });
}

} // namespace orvanel
