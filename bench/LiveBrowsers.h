#pragma once

#include "serve/LiveServer.h"

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QWebSocket>
#include <functional>
#include <memory>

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

} // namespace orvanel::bench
