/*
 * Collects a window's controls and the run's monitor timer and line detector by object name, and
 * makes a test wait for the PLC link. The lookups share one template that throws when nothing
 * matches, so a renamed control stops the test at once instead of leaving a null pointer. The
 * waits hang on the signals of the buttons, the line detector and the reconnect timer, while a
 * fired monitor timer is waited for directly.
 */
#include "support/WindowControls.h"

#include "support/LinkWaits.h"

#include <QAbstractButton>
#include <stdexcept>

namespace orvanel::test {

namespace {

// The search goes through children at any depth and matches name and class together: a widget of
// the right name but another type counts as missing too.
template <class Control> Control *found(QObject &window, const char *name)
{
    auto *control = window.findChild<Control *>(QLatin1StringView(name));
    if (!control)
        throw std::logic_error(std::string("the window has no control named ") + name);
    return control;
}

} // namespace

MainWindow::Controls controlsOf(QWidget &window)
{
    // Designated initialisers have to follow the order in which the fields are declared, and a
    // field left out would become a null pointer without passing through found.
    return {
        .tabs = found<QTabWidget>(window, "tabs"),
        .ioTab = found<QWidget>(window, "ioTab"),
        .commentTab = found<QWidget>(window, "commentTab"),
        .historyTab = found<HistoryTab>(window, "historyTab"),
        .speechCheck = found<QCheckBox>(window, "speechCheck"),
        .speakCommentCheck = found<QCheckBox>(window, "speakCommentCheck"),
        .modelList = found<QComboBox>(window, "modelList"),
        .portList = found<QComboBox>(window, "portList"),
        .headLabel = found<QLabel>(window, "headLabel"),
        .heartbeatMark = found<QLabel>(window, "heartbeatMark"),
        .textScaleLabel = found<QLabel>(window, "textScaleLabel"),
        .widthScaleLabel = found<QLabel>(window, "widthScaleLabel"),
        .remoteLineLabel = found<QLabel>(window, "remoteLineLabel"),
        .invertButton = found<QPushButton>(window, "invertButton"),
        .openButton = found<QPushButton>(window, "openButton"),
        .closeButton = found<QPushButton>(window, "closeButton"),
        .loadCommentsButton = found<QPushButton>(window, "loadCommentsButton"),
        .saveCommentsButton = found<QPushButton>(window, "saveCommentsButton"),
        .generateNumbersButton = found<QPushButton>(window, "generateNumbersButton"),
        .importListButton = found<QPushButton>(window, "importListButton"),
        .headEdit = found<QLineEdit>(window, "headEdit"),
        .lastRelayEdit = found<QLineEdit>(window, "lastRelayEdit"),
        .lastEdgeEdit = found<QLineEdit>(window, "lastEdgeEdit"),
        .selectedRelayEdit = found<QLineEdit>(window, "selectedRelayEdit"),
        .commentFileEdit = found<QLineEdit>(window, "commentFileEdit"),
        .lastCommentEdit = found<QLineEdit>(window, "lastCommentEdit"),
        .textScaleEdit = found<QLineEdit>(window, "textScaleEdit"),
        .widthScaleEdit = found<QLineEdit>(window, "widthScaleEdit"),
        .headUpLargeButton = found<QToolButton>(window, "headUpLargeButton"),
        .headDownLargeButton = found<QToolButton>(window, "headDownLargeButton"),
        .headUpSmallButton = found<QToolButton>(window, "headUpSmallButton"),
        .headDownSmallButton = found<QToolButton>(window, "headDownSmallButton"),
        .selectedUpLargeButton = found<QToolButton>(window, "selectedUpLargeButton"),
        .selectedDownLargeButton = found<QToolButton>(window, "selectedDownLargeButton"),
        .selectedUpSmallButton = found<QToolButton>(window, "selectedUpSmallButton"),
        .selectedDownSmallButton = found<QToolButton>(window, "selectedDownSmallButton"),
        .monitorGrid = found<MonitorGrid>(window, "monitorGrid"),
        .commentGrid = found<QTableView>(window, "commentGrid"),
        .numberDialog = found<DeviceNumberDialog>(window, "numberDialog"),
    };
}

Controls controlsOf(QWidget &window, Run &run)
{
    Controls controls;
    // Fills only the inherited part. The three pointers added by Controls hold no value until the
    // lines below set them.
    static_cast<MainWindow::Controls &>(controls) = controlsOf(window);
    controls.monitorTimer = found<QTimer>(run, "monitorTimer");
    controls.lineDetector = found<LineDetector>(run, "lineDetector");
    controls.run = &run;
    return controls;
}

void waitForLink(Run &run)
{
    waitForLink(run.link());
}

// Connected after the window's and the run's own handlers, so that it runs once they
// have asked the link.
void waitForLinkAfterActions(const Controls &controls, const bool &waits)
{
    Run *run = controls.run;
    // The run is captured as a pointer, so controls may be gone when a signal comes. waits is
    // captured by reference: switching the caller's flag later takes effect on the next signal,
    // and the flag has to outlive the connections' use.
    const auto wait = [run, &waits] {
        if (waits)
            waitForLink(*run);
    };
    // The casts give the list one element type, which the loop needs to deduce it.
    for (QAbstractButton *button : { static_cast<QAbstractButton *>(controls.openButton),
             static_cast<QAbstractButton *>(controls.closeButton),
             static_cast<QAbstractButton *>(controls.invertButton) })
        QObject::connect(button, &QAbstractButton::clicked, run, wait);
    QObject::connect(controls.lineDetector, &LineDetector::lineReceived, run, wait);
    QObject::connect(found<QTimer>(*run, "retryLinkTimer"), &QTimer::timeout, run, wait);
}

void fireMonitorTimer(const Controls &controls)
{
    // The timer's own signal, as its timeout emits it.
    QMetaObject::invokeMethod(controls.monitorTimer, "timeout");
    // The monitor timer has no wait connected to it, so this one holds whatever the waits flag
    // says.
    waitForLink(*controls.run);
}

} // namespace orvanel::test
