#pragma once

#include "speech/SpeechStep.h"

class QCheckBox;
class QLineEdit;
class QWidget;

namespace orvanel {

// The speech step's view of the main window: the two check boxes, the last change's
// displays, and the window and grid it repaints.
class SpeechControls : public SpeechView {
public:
    struct Controls {
        QWidget *window;
        QWidget *grid; // StringGrid1
        QCheckBox *speech; // CheckBox1 "音声"
        QCheckBox *comment; // CheckBox2 "コメント"
        QLineEdit *lastRelay; // Edit2
        QLineEdit *lastComment; // Edit6
        QLineEdit *lastEdge; // Edit3
    };

    explicit SpeechControls(const Controls &controls)
        : controls_(controls)
    {
    }

    bool speechChecked() const override;
    bool commentChecked() const override;
    void repaintWindowAndGrid() override;
    void processPendingEvents() override;
    LastChangeTexts lastChange() const override;

private:
    Controls controls_;
};

} // namespace orvanel
