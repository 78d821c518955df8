#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

namespace orvanel {

// Controls at the fixed places the window designs give them.

// A label sizes itself to its text.
inline QLabel *makeLabel(QWidget *parent, QPoint place, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->move(place);
    label->adjustSize();
    return label;
}

inline QPushButton *makeButton(QWidget *parent, QRect place, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(place);
    return button;
}

} // namespace orvanel
