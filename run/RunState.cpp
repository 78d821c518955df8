/*
 * Keeps the run's displayed state and tells its views of changes by signals. A setter stores the
 * value before it emits, so a slot that reads the state back finds the new one. The setters for
 * the head, the selection, the link status, the comment and the PLC model stop early on an equal
 * value; cells, inversions and new edges signal on each call.
 */
#include "run/RunState.h"

namespace orvanel {

// The rows are labelled for the head device at the start, 0000.
RunState::RunState(QObject *parent)
    : QObject(parent)
{
    // Row 0 is left for the column labels, so row 1 stands for relay 0 and row 2 for relay 100,
    // shown as 0100. No signal is needed, as nothing can be connected during construction.
    for (int row = 1; row < kGridRows; ++row)
        cells_[cellIndex(0, row)] = relayText(RelayNumber(row - 1) * 100);
}

RelayNumber RunState::head() const
{
    return readRelayNumber(headText_);
}

void RunState::setHeadText(const QString &text)
{
    if (text == headText_)
        return;
    headText_ = text;
    emit headChanged(headText_);
}

RelayNumber RunState::selected() const
{
    return readRelayNumber(selectedText_);
}

// A new selection is shown white again, whatever its inversion showed.
void RunState::setSelectedText(const QString &text)
{
    // Selecting the same relay again still goes through while an inversion outcome is shown,
    // because that outcome has to be cleared.
    if (text == selectedText_ && !inversion_)
        return;
    selectedText_ = text;
    inversion_.reset();
    emit selectedChanged();
}

void RunState::setInversion(InversionOutcome outcome)
{
    inversion_ = outcome;
    emit selectedChanged();
}

const QString &RunState::cell(int column, int row) const
{
    return cells_[cellIndex(column, row)];
}

bool RunState::setLinkStatus(const LinkStatus &status)
{
    if (status == linkStatus_)
        return false;
    linkStatus_ = status;
    emit linkStatusChanged(linkStatus_);
    return true;
}

void RunState::showRemoteLine(const QString &line)
{
    emit remoteLineShown(line);
}

void RunState::showLastChange(const QString &relay, Edge edge)
{
    // The comment stays as it was until showLastChangeComment replaces it, with a signal of its
    // own.
    lastChange_.relay = relay;
    lastChange_.edge = edge == Edge::On ? QStringLiteral("ON") : QStringLiteral("OFF");
    lastChange_.colour = edge;
    emit lastChangeChanged();
}

void RunState::showLastChangeComment(const QString &comment)
{
    if (comment == lastChange_.comment)
        return;
    lastChange_.comment = comment;
    emit lastChangeChanged();
}

void RunState::clearLastChange()
{
    lastChange_.relay.clear();
    lastChange_.edge.clear();
    lastChange_.comment.clear();
    emit lastChangeChanged();
}

void RunState::setMonitorCell(int column, int row, const QString &text)
{
    cells_[cellIndex(column, row)] = text;
    emit cellWritten(column, row, text);
}

void RunState::setRowLabel(int row, const QString &text)
{
    setMonitorCell(0, row, text);
}

void RunState::setPlcModel(const QString &text, std::int32_t code)
{
    if (text == plcModelText_ && code == plcModelCode_)
        return;
    plcModelText_ = text;
    plcModelCode_ = code;
    emit plcModelChanged();
}

} // namespace orvanel
