#pragma once

#include "monitor/MonitorCycle.h"

class QLineEdit;

namespace orvanel {

class MonitorGrid;

// The monitor cycle's view of the main window: the head device, the last change's
// displays, the grid and the heartbeat.
class MonitorControls : public MonitorView {
public:
    struct Controls {
        QLineEdit *head; // headEdit
        QLineEdit *lastRelay; // lastRelayEdit
        QLineEdit *lastEdge; // lastEdgeEdit
        QLineEdit *lastComment; // lastCommentEdit
        MonitorGrid *grid; // monitorGrid
    };

    explicit MonitorControls(const Controls &controls)
        : controls_(controls)
    {
    }

    RelayNumber head() const override;
    void showLastChange(const QString &relay, Edge edge) override;
    void showLastChangeComment(const QString &comment) override;
    void clearLastChange() override;
    void setMonitorCell(int column, int row, const QString &text) override;
    void setRowLabel(int row, const QString &text) override;

private:
    Controls controls_;
};

} // namespace orvanel
