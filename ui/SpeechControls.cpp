#include "ui/SpeechControls.h"

#include <QApplication>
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

void SpeechControls::repaintWindowAndGrid()
{
    controls_.window->repaint();
    controls_.grid->repaint();
}

void SpeechControls::processPendingEvents()
{
    QApplication::processEvents();
}

LastChangeTexts SpeechControls::lastChange() const
{
    return { controls_.lastRelay->text(), controls_.lastComment->text(), controls_.lastEdge->text() };
}

} // namespace orvanel
