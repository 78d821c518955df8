#pragma once

#include "remote/LineDetector.h"
#include "ui/DeviceNumberDialog.h"
#include "ui/HistoryTab.h"
#include "ui/MonitorGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace orvanel {

namespace test {

// The main window's controls as a user reaches them: found by their object names, the
// role names of the legend in ui/MainWindow.h. A control that is missing throws
// std::logic_error naming it.
struct WindowControls {
    explicit WindowControls(QWidget &window);

    QTabWidget *tabs;
    QWidget *ioTab;
    QWidget *commentTab;
    HistoryTab *historyTab;
    QCheckBox *speechCheck;
    QCheckBox *speakCommentCheck;
    QComboBox *modelList;
    QComboBox *portList;
    QLabel *headLabel;
    QLabel *heartbeatMark;
    QLabel *textScaleLabel;
    QLabel *widthScaleLabel;
    QLabel *remoteLineLabel;
    QPushButton *invertButton;
    QPushButton *openButton;
    QPushButton *closeButton;
    QPushButton *loadCommentsButton;
    QPushButton *saveCommentsButton;
    QPushButton *generateNumbersButton;
    QLineEdit *headEdit;
    QLineEdit *lastRelayEdit;
    QLineEdit *lastEdgeEdit;
    QLineEdit *selectedRelayEdit;
    QLineEdit *commentFileEdit;
    QLineEdit *lastCommentEdit;
    QLineEdit *textScaleEdit;
    QLineEdit *widthScaleEdit;
    QToolButton *headUpLargeButton;
    QToolButton *headDownLargeButton;
    QToolButton *headUpSmallButton;
    QToolButton *headDownSmallButton;
    QToolButton *selectedUpLargeButton;
    QToolButton *selectedDownLargeButton;
    QToolButton *selectedUpSmallButton;
    QToolButton *selectedDownSmallButton;
    MonitorGrid *monitorGrid;
    QTableView *commentGrid;
    QTimer *monitorTimer;
    LineDetector *lineDetector;
    DeviceNumberDialog *numberDialog;
};

// The monitor timer fires once, now: one monitor cycle as the running program has it.
void fireMonitorTimer(const WindowControls &controls);

} // namespace test
} // namespace orvanel
