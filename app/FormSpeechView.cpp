/*
 * Answers the speech step from the main form's controls, read afresh at each call.
 */
#include "app/FormSpeechView.h"

#include "app/TForm4.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

namespace orvanel {

bool FormSpeechView::speechChecked() const
{
    return form_.CheckBox1->isChecked();
}

bool FormSpeechView::commentChecked() const
{
    return form_.CheckBox2->isChecked();
}

void FormSpeechView::repaintWindowAndGrid()
{
    // repaint paints before it returns, without waiting for the event loop.
    form_.repaint();
    form_.StringGrid1->repaint();
}

void FormSpeechView::processPendingEvents()
{
    QApplication::processEvents();
}

LastChangeTexts FormSpeechView::lastChange() const
{
    // The order must follow the fields of LastChangeTexts, not the numbers of the edits.
    return { form_.Edit2->text(), form_.Edit6->text(), form_.Edit3->text() };
}

} // namespace orvanel
