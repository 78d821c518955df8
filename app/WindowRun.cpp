#include "app/WindowRun.h"

#include "app/CommandLine.h"
#include "app/LiveView.h"
#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/IniFile.h"
#include "core/Logging.h"
#include "plc/SimulatedPlc.h"
#include "remote/RemotePort.h"
#include "run/Run.h"
#include "serve/ServeAddress.h"
#include "speech/Announcer.h"
#include "speech/Voice.h"
#include "ui/MainWindow.h"
#include "ui/QtDialogs.h"
#include "ui/QtTranslations.h"
#include "ui/TerminationSignals.h"

#include <QApplication>
#include <QTextStream>

namespace orvanel {

namespace {

// The phone view when the command line or the settings ask for it; a failure to start it
// is reported and the window runs on without it.
std::unique_ptr<LiveView> startLiveView(const RunOptions &options, Run &run, MainWindow &form,
    Dialogs &dialogs, const QString &settingsPath, const QString &dataFolder)
{
    std::unique_ptr<LiveView> view;
    runGuarded(dialogs, [&] {
        const std::optional<ServeAddress> where
            = options.serve ? options.serve : serveSettings(IniFile(settingsPath));
        if (!where)
            return;
        QTextStream out(stdout);
        try {
            view = std::make_unique<LiveView>(run, form, dialogs, *where, dataFolder, out);
        } catch (const ServeError &error) {
            QTextStream(stderr) << error.message() << Qt::endl;
            throw;
        }
    });
    return view;
}

} // namespace

int runWindow(QApplication &application, const RunOptions &options, std::unique_ptr<Voice> voice)
{
    installJapaneseQtTranslations(application);
    QtDialogs dialogs;
    endOnTerminationSignals(dialogs, &application);
    const SettingsLocation settings = settingsLocation(options);
    qCInfo(lcSettings).noquote() << "settings file" << settings.path();
    std::unique_ptr<PlcAccess> plc;
    bool reconnect = false;
    runGuarded(dialogs, [&] {
        const IniFile settingsFile(settings.path());
        reconnect = runReconnects(options, settingsFile);
        plc = createRunPlc(options, settingsFile);
    });
    if (!plc)
        return 1;

    // Declared before the window so that the voice, the port and the run are released
    // after it is destroyed; the voice falls silent last.
    const QString dataFolder = dataFolderPath();
    Announcer announcer(std::move(voice));
    RemotePort port;
    Run run(*plc, port, announcer, dialogs, HistoryFolders::in(dataFolder));
    run.setReconnect(reconnect);
    MainWindow form(run, dialogs, settings, dataFolder + QStringLiteral("/logs"));
    form.showSimulatedPlcMark(isSimulatedPlc(*plc));
    dialogs.setWindow(&form);
    const std::unique_ptr<LiveView> liveView
        = startLiveView(options, run, form, dialogs, settings.path(), dataFolder);
    form.show();
    // A signal while the start-up question was open has ended the run already.
    if (endingSignal() != 0)
        return 0;
    // After the start-up question, so that the list goes into the check the user kept.
    if (!options.importList.isEmpty())
        form.importList(options.importList);
    return application.exec();
}

} // namespace orvanel
