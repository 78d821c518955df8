#pragma once

#include "speech/SpeechStep.h"

namespace orvanel {

class TForm4;

// The main window as the speech step sees it.
class FormSpeechView : public SpeechView {
public:
    explicit FormSpeechView(TForm4 &form)
        : form_(form)
    {
    }

    bool speechChecked() const override;
    bool commentChecked() const override;
    void repaintWindowAndGrid() override;
    void processPendingEvents() override;
    LastChangeTexts lastChange() const override;

private:
    TForm4 &form_;
};

} // namespace orvanel
