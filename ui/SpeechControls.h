#pragma once

#include "speech/SpeechStep.h"

class QCheckBox;
class QLineEdit;

namespace orvanel {

// The speech step's view of the main window: the two check boxes and the last change's
// displays.
class SpeechControls : public SpeechView {
public:
    struct Controls {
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
    LastChangeTexts lastChange() const override;

private:
    Controls controls_;
};

} // namespace orvanel
