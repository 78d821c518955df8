// The program's own run with a voice that takes a second for each announcement, for the
// tests of how a run ends while it speaks. It does what a user does at the start: the first
// port and model, speech on, OPEN; the simulated PLC's demo then brings an edge every
// second.
// Writes "speaking" on standard error as an announcement begins. Takes the program's
// command line.
#include "app/CommandLine.h"
#include "app/WindowRun.h"
#include "core/Logging.h"
#include "support/FakeVoice.h"
#include "support/WindowControls.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace {

using namespace orvanel;

// Once the window shows.
void openWithSpeech()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<MainWindow *>(widget); window && window->isVisible()) {
            const MainWindow::Controls ui = test::controlsOf(*window);
            ui.portList->setCurrentIndex(0);
            ui.modelList->setCurrentIndex(0);
            ui.speechCheck->setChecked(true);
            ui.openButton->click();
            return;
        }
    QTimer::singleShot(10, openWithSpeech);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const CommandLine commandLine = readCommandLine(QCoreApplication::arguments(), out, err);
    if (!commandLine.options)
        return commandLine.exitStatus;
    if (commandLine.options->log)
        enableLogging();
    auto voice = std::make_unique<test::FakeVoice>();
    voice->setSpeakingTime(std::chrono::seconds(1));
    voice->onStart = [] {
        std::fputs("speaking\n", stderr);
        std::fflush(stderr);
    };
    QTimer::singleShot(0, openWithSpeech);
    return runWindow(application, *commandLine.options, std::move(voice));
}
