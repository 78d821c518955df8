#pragma once

#include "app/LiveView.h"
#include "serve/LiveServer.h"
#include "support/TestWindow.h"

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QTextStream>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <vector>

namespace orvanel::bench {

inline void processEventsUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents();
}

// A browser paired with the server on /live, open once its first message came; every
// message it reads counts in received.
inline std::unique_ptr<QWebSocket> openBrowser(LiveServer &server, int &received)
{
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    auto browser = std::make_unique<QWebSocket>(origin);
    QObject::connect(browser.get(), &QWebSocket::textMessageReceived, [&received] { ++received; });
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(server.serverPort())));
    request.setRawHeader(
        "Cookie", server.cookieName() + '=' + server.pairings().pair(QStringLiteral("bench"), 0).value);
    const int before = received;
    browser->open(request);
    processEventsUntil([&] { return received > before; });
    return browser;
}

// The window's phone view on loopback with count browsers paired and open; every message
// they read counts in received.
struct PhonePages {
    PhonePages(test::TestWindow &form, Dialogs &dialogs, int count)
        : out(&printed)
        , view(
              form.run(), form, dialogs, { QHostAddress(QHostAddress::LocalHost), 0 }, form.dataFolder(), out)
    {
        for (int i = 0; i < count; ++i)
            browsers.push_back(openBrowser(view.server(), received));
    }

    QString printed;
    QTextStream out;
    LiveView view;
    int received = 0;
    std::vector<std::unique_ptr<QWebSocket>> browsers;
};

} // namespace orvanel::bench
