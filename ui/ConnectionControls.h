#pragma once

#include "run/ConnectionView.h"

class QComboBox;

namespace orvanel {

class Run;

// OPEN's and CLOSE's view of the main window: the two lists; monitoring and the remote
// unit's lines are the run's.
class ConnectionControls : public ConnectionView {
public:
    struct Controls {
        QComboBox *portList;
        QComboBox *modelList;
        Run *run;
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
