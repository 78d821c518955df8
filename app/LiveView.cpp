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

// The window's last change as soon as the cycle has shown it: the edit boxes change within
// the cycle, and the message goes out once the cycle lets events run, which it does before
// it speaks. A beat after every cycle that read the PLC.
void LiveView::wireFeed(TForm4 &form, PlcAccess &plc)
{
    auto *publish = new QTimer(tab_);
    publish->setSingleShot(true);
    publish->setInterval(0);
    QObject::connect(publish, &QTimer::timeout, server_.get(), [this, &form] {
        const QString state = form.Edit3->text();
        if (state != u"ON" && state != u"OFF")
            return;
        const LiveChange change { QDateTime::currentMSecsSinceEpoch(), form.Edit2->text(),
            state == u"ON" ? LiveChange::Kind::On : LiveChange::Kind::Off, form.Edit6->text() };
        server_->publishChanges({ &change, 1 });
    });
    for (QLineEdit *edit : { form.Edit2, form.Edit3 })
        QObject::connect(edit, &QLineEdit::textChanged, publish, qOverload<>(&QTimer::start));
    QObject::connect(form.Timer1, &QTimer::timeout, server_.get(), [this, &plc] {
        if (plc.Active())
            server_->publishBeat();
    });
}

} // namespace orvanel
