#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QString>

namespace orvanel {

// A control's text is state: writing the text it already holds does nothing, so no
// change handler runs.
inline void setTextIfChanged(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// The colour of a control's text, whatever kind of text the control shows; setting the
// colour it already has changes nothing, so the control is not repainted.
inline void setTextColour(QWidget *widget, const QColor &colour)
{
    if (widget->palette().color(QPalette::Text) == colour)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

} // namespace orvanel
