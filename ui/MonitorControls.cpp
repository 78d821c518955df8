/*
 * Passes the monitor cycle's reports to the window's line edits and grid cells, and parses the
 * head device out of its edit on every call, keeping no copy.
 */
#include "ui/MonitorControls.h"

#include "core/ShownText.h"
#include "ui/Colours.h"
#include "ui/MonitorGrid.h"
#include "ui/TextControls.h"

namespace orvanel {

RelayNumber MonitorControls::head() const
{
    return readRelayNumber(controls_.head->text());
}

void MonitorControls::showLastChange(const QString &relay, Edge edge)
{
    setTextIfChanged(controls_.lastRelay, relay);
    setTextIfChanged(controls_.lastEdge, edge == Edge::On ? QStringLiteral("ON") : QStringLiteral("OFF"));
    setTextColour(controls_.lastRelay, edgeColour(edge));
    setTextColour(controls_.lastEdge, edgeColour(edge));
}

void MonitorControls::showLastChangeComment(const QString &comment)
{
    setTextIfChanged(controls_.lastComment, shownText(comment));
}

// Empties the relay and the edge only; the comment's text and both text colours stay as they were.
void MonitorControls::clearLastChange()
{
    setTextIfChanged(controls_.lastRelay, QString());
    setTextIfChanged(controls_.lastEdge, QString());
}

void MonitorControls::setMonitorCell(int column, int row, const QString &text)
{
    controls_.grid->setCell(column, row, text);
}

// Row counts in grid coordinates, where row 0 is the header, so the first data row's label is row
// 1.
void MonitorControls::setRowLabel(int row, const QString &text)
{
    controls_.grid->setCell(0, row, text);
}

} // namespace orvanel
