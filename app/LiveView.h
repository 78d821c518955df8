#pragma once

#include "monitor/RelayNumbers.h"
#include "serve/LiveMessages.h"
#include "serve/ServeAddress.h"

#include <QString>
#include <memory>
#include <optional>

class QTextStream;

namespace orvanel {

class Dialogs;
class Checklist;
class HistoryRecorder;
class LiveServer;
class MainWindow;
class OutputTestsPane;
class Run;
class ServeTab;

// The phone view of this run: the server on the given address, fed by the run's monitor
// cycles and state, its address, QR code and paired phones in a tab of the window. On a
// chosen port the pairings are kept in the data folder, so that a phone paired before
// reconnects after a restart. It must end before the window does.
class LiveView {
public:
    // Listens and writes "serving URL" as one line to out; throws ServeError when the
    // server cannot listen.
    LiveView(Run &run, MainWindow &form, Dialogs &dialogs, const ServeAddress &where,
        const QString &dataFolder, QTextStream &out);
    ~LiveView();

    LiveServer &server() { return *server_; }
    const QString &url() const { return url_; }
    ServeTab *tab() const { return tab_; }

private:
    void showTab(MainWindow &form, Dialogs &dialogs, const ServeAddress &where);
    void showPairings();
    void wireFeed(Run &run);
    void wireGuide(Run &run);
    void wireLinkFeed(Run &run);
    void wireOutputs(Run &run, MainWindow &form);
    void showOutputs(Run &run, MainWindow &form);
    void wireCheckChanges(HistoryRecorder &history);
    void publishGuide(HistoryRecorder &history, std::optional<RelayNumber> done);
    void publishChecklist(const Checklist &checklist);

    std::unique_ptr<LiveServer> server_;
    QString url_;
    ServeTab *tab_ = nullptr;
    OutputTestsPane *outputsPane_ = nullptr;
    QString unreadPairings_; // why the kept pairings could not be read
    LiveChecklist checklist_; // as last published
    LiveGuide guide_; // as last published, without the device done
    bool suspectsOfOtherCheck_ = false; // the next suspects are those of a check just opened
};

} // namespace orvanel
