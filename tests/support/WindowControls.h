#pragma once

#include "remote/LineDetector.h"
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

// The monitor timer fires once, now: one monitor cycle as the running program has it.
void fireMonitorTimer(const MainWindow::Controls &controls);

} // namespace orvanel::test
