#pragma once

#include <QLineEdit>
#include <QString>

namespace orvanel {

// A control's text is state: writing the text it already holds does nothing, so no
// change handler runs.
inline void setTextIfChanged(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace orvanel
