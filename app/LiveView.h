#pragma once

#include "serve/ServeAddress.h"

#include <QString>
#include <memory>

class QTextStream;

namespace orvanel {

class Dialogs;
class LiveServer;
class ServeTab;
class MainWindow;

// The phone view of this run: the server on the given address, fed by the window's
// monitor cycles, its address, QR code and paired phones in a tab of the window. On a
// chosen port the pairings are kept in the data folder, so that a phone paired before
// reconnects after a restart. It must end before the window does.
class LiveView {
public:
    // Listens and writes "serving URL" as one line to out; throws ServeError when the
    // server cannot listen.
    LiveView(MainWindow &form, Dialogs &dialogs, const ServeAddress &where, QTextStream &out);
    ~LiveView();

    LiveServer &server() { return *server_; }
    const QString &url() const { return url_; }
    ServeTab *tab() const { return tab_; }

private:
    void showTab(MainWindow &form, Dialogs &dialogs, const ServeAddress &where);
    void showPairings();
    void wireFeed(MainWindow &form);
    void wireGuide(MainWindow &form);
    void wireLinkFeed(MainWindow &form);

    std::unique_ptr<LiveServer> server_;
    QString url_;
    ServeTab *tab_ = nullptr;
    QString unreadPairings_; // why the kept pairings could not be read
};

} // namespace orvanel
