#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace orvanel {

// How the painter draws one cell of the monitor grid over the grid's ordinary drawing.
struct CellLook {
    enum class Fill { None, WholeCell, Inset };
    Fill fill = Fill::None;
    QColor fillColour;
    QColor fontColour;
    QString text;
    bool operator==(const CellLook &) const = default;
};

// The texts the painter reads at each call.
struct MonitorTexts {
    QString head; // headEdit
    QString lastRelay; // lastRelayEdit
    QString lastEdge; // lastEdgeEdit
};

CellLook monitorCellLook(int column, int row, const QString &cellText, const MonitorTexts &texts);

// Trunc(20 x text scale), held to 1..2000 pixels so that no scale breaks the font.
int monitorFontHeight(double textScale);

// A font whose cell height (ascent plus descent) is the given number of pixels.
QFont fontWithCellHeight(QFont font, int cellHeight);

// Fills and writes one cell: the text centred left to right at the top of the inset
// rectangle, broken only at its own line breaks and clipped to the inset rectangle.
void paintMonitorCell(QPainter &painter, const QRect &cell, const CellLook &look, const QFont &font);

} // namespace orvanel
