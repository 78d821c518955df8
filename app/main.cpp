#include "app/CommandLine.h"
#include "app/SayCommand.h"
#include "app/SheetCommand.h"
#include "app/WindowRun.h"
#include "core/LogBook.h"
#include "core/Logging.h"
#include "speech/EspeakVoice.h"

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
    // The log window shows every line of the program's categories, --log or not.
    orvanel::installLogBook();
    if (options->log)
        orvanel::enableLogging();
    if (options->say)
        return runSay(argc, argv, *options);
    if (!options->checkSheet.isEmpty())
        return runCheckSheet(argc, argv, *options);
    QApplication application(argc, argv);
    return orvanel::runWindow(application, *options, orvanel::japaneseVoiceIfAny());
}
