#pragma once

#include "ui/LinkControl.h"

class QComboBox;
class QTimer;

namespace orvanel {

class LineDetector;

// OPEN's and CLOSE's view of the main window: the two lists, the monitor timer and the
// remote link's line detector.
class ConnectionControls : public ConnectionView {
public:
    struct Controls {
        QComboBox *portList;
        QComboBox *modelList;
        QTimer *monitorTimer;
        LineDetector *detector;
    };

    explicit ConnectionControls(const Controls &controls)
        : controls_(controls)
    {
    }

    QString portListText() const override;
    std::int32_t selectedModelCode() const override;
    void setPortListEnabled(bool enabled) override;
    void setModelListEnabled(bool enabled) override;
    void setMonitorTimerEnabled(bool enabled) override;
    void setLineDetectorEnabled(bool enabled) override;

private:
    Controls controls_;
};

} // namespace orvanel
