/*
 * Reads the speech check boxes and the three texts of the last change from the widgets at each
 * call, so the values are current.
 */
#include "ui/SpeechControls.h"

#include <QCheckBox>
#include <QLineEdit>

namespace orvanel {

bool SpeechControls::speechChecked() const
{
    return controls_.speech->isChecked();
}

bool SpeechControls::commentChecked() const
{
    return controls_.comment->isChecked();
}

LastChangeTexts SpeechControls::lastChange() const
{
    return { controls_.lastRelay->text(), controls_.lastComment->text(), controls_.lastEdge->text() };
}

} // namespace orvanel
