#include "app/LiveView.h"

#include "plc/PlcAccess.h"
#include "serve/LiveServer.h"
#include "ui/ServeTab.h"
#include "ui/TForm4.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

namespace orvanel {

LiveView::LiveView(TForm4 &form, PlcAccess &plc, const ServeAddress &where, QTextStream &out)
    : server_(std::make_unique<LiveServer>())
{
    server_->listen(where.address, where.port);
    url_ = pairingUrl(addressForPhones(where.address), server_->serverPort(), server_->pairing().token());
    out << "serving " << url_ << Qt::endl;

    tab_ = new ServeTab(ServeLimits {}.maxBrowsers);
    tab_->showAddress(url_);
    form.PageControl1->addTab(tab_, QStringLiteral(" スマホ表示"));
    QObject::connect(server_.get(), &LiveServer::browserCountChanged, tab_, &ServeTab::showBrowserCount);
    wireFeed(form, plc);
}

LiveView::~LiveView() = default;

// After every cycle of the window: its last change when it is new, and a beat.
void LiveView::wireFeed(TForm4 &form, PlcAccess &plc)
{
    QObject::connect(
        form.Timer1, &QTimer::timeout, server_.get(), [this, &form, &plc, shown = QString()]() mutable {
            if (!plc.Active())
                return;
            const QString relay = form.Edit2->text();
            const QString state = form.Edit3->text();
            const QString now = relay + u' ' + state;
            if ((state == u"ON" || state == u"OFF") && now != shown) {
                shown = now;
                const LiveChange change { QDateTime::currentMSecsSinceEpoch(), relay,
                    state == u"ON" ? LiveChange::Kind::On : LiveChange::Kind::Off, form.Edit6->text() };
                server_->publishChanges({ &change, 1 });
            }
            server_->publishBeat();
        });
}

} // namespace orvanel
