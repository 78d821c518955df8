#include "app/CommandLine.h"
#include "app/ConnectionControl.h"
#include "core/ErrorReport.h"
#include "core/IniFile.h"
#include "core/Logging.h"
#include "core/SettingsPath.h"
#include "plc/PlcLink.h"
#include "remote/RemotePort.h"
#include "speech/VoiceHolder.h"
#include "ui/QtDialogs.h"
#include "ui/TForm4.h"
#include "ui/TerminationSignals.h"

#include <QApplication>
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

int runWindow(int argc, char *argv[])
{
    QApplication application(argc, argv);
    orvanel::QtDialogs dialogs;
    orvanel::endOnTerminationSignals(dialogs, &application);
    const QString settingsPath = orvanel::settingsFilePath();
    qCInfo(lcSettings).noquote() << "settings file" << settingsPath;
    std::unique_ptr<orvanel::PlcAccess> plc;
    orvanel::runGuarded(dialogs, [&] { plc = orvanel::createPlcAccess(orvanel::IniFile(settingsPath)); });
    if (!plc)
        return 1;

    // Declared before the window so that the voice, the port and what opens the links are
    // released after it is destroyed.
    const orvanel::VoiceRelease releaseVoiceAfterWindow;
    orvanel::RemotePort port;
    orvanel::ConnectionControl links(*plc, port, dialogs);
    orvanel::TForm4 form(
        *plc, port, links, dialogs, orvanel::SettingsLocation([] { return orvanel::settingsFilePath(); }));
    dialogs.setWindow(&form);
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
    return runWindow(argc, argv);
}
