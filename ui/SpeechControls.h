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
        QWidget *grid; // monitorGrid
        QCheckBox *speech; // speechCheck "音声"
        QCheckBox *comment; // speakCommentCheck "コメント"
        QLineEdit *lastRelay; // lastRelayEdit
        QLineEdit *lastComment; // lastCommentEdit
        QLineEdit *lastEdge; // lastEdgeEdit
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
