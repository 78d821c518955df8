/*
 * Decides how a cell of the monitor grid looks and paints it. monitorCellLook() picks fill,
 * colours and text from the cell's position and the monitor's texts, and paintMonitorCell() draws
 * that look without knowing why it was chosen. The two font functions turn a text scale into a
 * pixel height and then into a font of that height.
 */
#include "ui/GridPainter.h"

#include "monitor/RelayNumbers.h"
#include "ui/Colours.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace orvanel {

namespace {

std::optional<GridCell> lastChangeCell(const MonitorTexts &texts)
{
    if (texts.lastEdge != u"ON" && texts.lastEdge != u"OFF")
        return std::nullopt;
    const RelayNumber head = readRelayNumber(texts.head);
    const RelayNumber last = readRelayNumber(texts.lastRelay, -1);
    return cellOfRelay(last, head);
}

} // namespace

CellLook monitorCellLook(int column, int row, const QString &cellText, const MonitorTexts &texts)
{
    if (row == 0 && column == 0)
        return { CellLook::Fill::WholeCell, kLime, kBlack, cellText };
    if (row == 0 || column == 0)
        return { CellLook::Fill::WholeCell, kSilver, kGrey, cellText };
    // Tested before the cell's own text, so the last change wins over orange and shows even in an
    // empty cell.
    if (lastChangeCell(texts) == GridCell { column, row }) {
        if (texts.lastEdge == u"ON")
            return { CellLook::Fill::Inset, kRed, kWhite, cellText };
        return { CellLook::Fill::Inset, kLime, kBlack, texts.lastRelay };
    }
    if (!cellText.isEmpty())
        return { CellLook::Fill::Inset, kOrange, kWhite, cellText };
    return {};
}

int monitorFontHeight(double textScale)
{
    const double height = std::trunc(20.0 * textScale);
    // Written as a negation so that NaN also ends at 1. A scale of 0.04 gives 0.8, cut to 0 and
    // raised to 1; 1.25 gives 25.
    if (!(height >= 1.0))
        return 1;
    return height > 2000.0 ? 2000 : int(height);
}

QFont fontWithCellHeight(QFont font, int cellHeight)
{
    // Measures the font at 100 pixels and scales: if that cell is 125 high, a wanted height of 20
    // gives 20 x 100 / 125 = 16 pixels.
    constexpr int kProbeSize = 100;
    font.setPixelSize(kProbeSize);
    const double probeHeight = QFontMetricsF(font).height();
    font.setPixelSize(std::max(1, int(std::lround(cellHeight * kProbeSize / probeHeight))));
    return font;
}

void paintMonitorCell(QPainter &painter, const QRect &cell, const CellLook &look, const QFont &font)
{
    if (look.fill == CellLook::Fill::None)
        return;
    const QRect inset = cell.adjusted(1, 1, -1, -1);
    painter.fillRect(look.fill == CellLook::Fill::WholeCell ? cell : inset, look.fillColour);
    if (look.text.isEmpty())
        return;
    painter.save();
    painter.setClipRect(inset);
    painter.setFont(font);
    painter.setPen(look.fontColour);
    painter.drawText(inset, Qt::AlignHCenter | Qt::AlignTop, look.text);
    painter.restore();
}

} // namespace orvanel
