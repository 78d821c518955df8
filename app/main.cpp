#include "app/CommandLine.h"
#include "app/ConnectionControl.h"
#include "app/LiveView.h"
#include "app/SayCommand.h"
#include "app/SheetCommand.h"
#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/IniFile.h"
#include "core/Logging.h"
#include "plc/SimulatedPlc.h"
#include "remote/RemotePort.h"
#include "serve/ServeAddress.h"
#include "speech/VoiceHolder.h"
#include "ui/MainWindow.h"
#include "ui/QtDialogs.h"
#include "ui/QtTranslations.h"
#include "ui/TerminationSignals.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

namespace {

// The command line is read before the window system is reached, so that --help, --version
// and a mistyped option work without a display.
std::optional<orvanel::RunOptions> readOptions(int argc, char *argv[], int &exitStatus)
{
    const QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const orvanel::CommandLine commandLine
        = orvanel::readCommandLine(QCoreApplication::arguments(), out, err);
    exitStatus = commandLine.exitStatus;
    return commandLine.options;
}

// The phone view when the command line or the settings ask for it; a failure to start it
// is reported and the window runs on without it.
std::unique_ptr<orvanel::LiveView> startLiveView(const orvanel::RunOptions &options,
    orvanel::MainWindow &form, orvanel::PlcAccess &plc, orvanel::Dialogs &dialogs,
    const QString &settingsPath)
{
    std::unique_ptr<orvanel::LiveView> view;
    orvanel::runGuarded(dialogs, [&] {
        const std::optional<orvanel::ServeAddress> where
            = options.serve ? options.serve : orvanel::serveSettings(orvanel::IniFile(settingsPath));
        if (!where)
            return;
        QTextStream out(stdout);
        try {
            view = std::make_unique<orvanel::LiveView>(form, plc, *where, out);
        } catch (const orvanel::ServeError &error) {
            QTextStream(stderr) << error.message() << Qt::endl;
            throw;
        }
    });
    return view;
}

// --say needs no window system either: it works over SSH and on a machine without a
// display.
int runSay(int argc, char *argv[], const orvanel::RunOptions &options)
{
    const QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return orvanel::sayComment(*options.say, options.wavFile, out, err);
}

// --check-sheet needs fonts for the PDF, but never a display: the offscreen platform.
int runCheckSheet(int argc, char *argv[], const orvanel::RunOptions &options)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!options.checkFile.isEmpty())
        return orvanel::writeCheckSheetOfCheckFile(options.checkFile, options.checkSheet, out, err);
    return orvanel::writeCheckSheetOf(options.comments, options.checkSheet, out, err);
}

int runWindow(int argc, char *argv[], const orvanel::RunOptions &options)
{
    QApplication application(argc, argv);
    orvanel::installJapaneseQtTranslations(application);
    orvanel::QtDialogs dialogs;
    orvanel::endOnTerminationSignals(dialogs, &application);
    const orvanel::SettingsLocation settings = orvanel::settingsLocation(options);
    qCInfo(lcSettings).noquote() << "settings file" << settings.path();
    std::unique_ptr<orvanel::PlcAccess> plc;
    orvanel::runGuarded(
        dialogs, [&] { plc = orvanel::createRunPlc(options, orvanel::IniFile(settings.path())); });
    if (!plc)
        return 1;

    // Declared before the window so that the voice, the port and what opens the links are
    // released after it is destroyed.
    const orvanel::VoiceRelease releaseVoiceAfterWindow;
    orvanel::RemotePort port;
    orvanel::ConnectionControl links(*plc, port, dialogs);
    orvanel::MainWindow form(*plc, port, links, dialogs, settings);
    form.showSimulatedPlcMark(orvanel::isSimulatedPlc(*plc));
    dialogs.setWindow(&form);
    const std::unique_ptr<orvanel::LiveView> liveView
        = startLiveView(options, form, *plc, dialogs, settings.path());
    form.show();
    // A signal while the start-up question was open has ended the run already.
    return orvanel::endingSignal() != 0 ? 0 : application.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Orvanel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANEL_VERSION));
    qSetMessagePattern(
        QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{if-category}%{category}: %{endif}%{message}"));
    int exitStatus = 0;
    const std::optional<orvanel::RunOptions> options = readOptions(argc, argv, exitStatus);
    if (!options)
        return exitStatus;
    if (options->log)
        orvanel::enableLogging();
    if (options->say)
        return runSay(argc, argv, *options);
    if (!options->checkSheet.isEmpty())
        return runCheckSheet(argc, argv, *options);
    return runWindow(argc, argv, *options);
}
