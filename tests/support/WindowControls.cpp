#include "support/WindowControls.h"

#include <stdexcept>

namespace orvanel::test {

namespace {

template <class Control> Control *found(QWidget &window, const char *name)
{
    auto *control = window.findChild<Control *>(QLatin1StringView(name));
    if (!control)
        throw std::logic_error(std::string("the window has no control named ") + name);
    return control;
}

} // namespace

MainWindow::Controls controlsOf(QWidget &window)
{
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
        .monitorTimer = found<QTimer>(window, "monitorTimer"),
        .lineDetector = found<LineDetector>(window, "lineDetector"),
        .numberDialog = found<DeviceNumberDialog>(window, "numberDialog"),
    };
}

void fireMonitorTimer(const MainWindow::Controls &controls)
{
    // The timer's own signal, as its timeout emits it.
    QMetaObject::invokeMethod(controls.monitorTimer, "timeout");
}

} // namespace orvanel::test
