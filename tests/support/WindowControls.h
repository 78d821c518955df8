#pragma once

#include "remote/LineDetector.h"
#include "run/Run.h"
#include "ui/DeviceNumberDialog.h"
#include "ui/HistoryTab.h"
#include "ui/MainWindow.h"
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

namespace orvanel::test {

// The main window's controls as a user reaches them: found by their object names, the
// role names of the legend in ui/MainWindow.h. A control that is missing throws
// std::logic_error naming it.
MainWindow::Controls controlsOf(QWidget &window);

// The window's controls with the run's monitor timer and remote line detector beside
// them, found by their names too.
struct Controls : MainWindow::Controls {
    QTimer *monitorTimer;
    LineDetector *lineDetector;
    Run *run;
};
Controls controlsOf(QWidget &window, Run &run);

// Until the PLC link has answered every call asked of it, and the answers were handled:
// only those, no other event runs meanwhile. Fails the test after a minute.
void waitForLink(Run &run);
// From now on a click on OPEN, CLOSE or 反転, a line of the remote unit and a try of the
// reconnect wait for the link before the test goes on, while waits holds.
void waitForLinkAfterActions(const Controls &controls, const bool &waits);

// The monitor timer fires once, now: one monitor cycle as the running program has it,
// with the link's reads answered.
void fireMonitorTimer(const Controls &controls);

} // namespace orvanel::test
