/*
 * Paints a fixed grid of text cells and turns mouse and keyboard input into a current cell and a
 * selected range. The range is the rectangle between the anchor and the current cell, and
 * moveCurrent is where both change. It keeps them on data cells and reports whether the current
 * one moved, from which the callers decide on cellClicked. Painting reads the same two points and
 * the stored texts, then lets the hook draw over each cell.
 */
#include "ui/MonitorGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace orvanel {

namespace {
constexpr int kLine = 1; // grid line width
constexpr int kBorder = 1;
} // namespace

MonitorGrid::MonitorGrid(QWidget *parent)
    : QWidget(parent)
{
    // Strong focus takes the keyboard by click as well as by Tab, so the arrow keys work right
    // after a click.
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The indices are not checked: column must be 0 to 16 and row 0 to 10, headers included.
void MonitorGrid::setCell(int column, int row, const QString &text)
{
    cells_[row][column] = text;
    update(cellRect(column, row));
}

// The rectangle leaves out the grid lines. Column 2, row 1 starts at x = 1 + 2 * 48 = 97 and y = 1
// + 25 = 26; its right-hand line is at x = 144.
QRect MonitorGrid::cellRect(int column, int row) const
{
    return { kBorder + column * (kColumnWidth + kLine), kBorder + row * (kRowHeight + kLine), kColumnWidth,
        kRowHeight };
}

// Drops any range, and signals only if the clamped cell differs from the current one: (0, 0) while
// at (1, 1) emits nothing.
void MonitorGrid::setCurrentCell(int column, int row)
{
    if (moveCurrent({ column, row }, false))
        emit cellClicked();
}

void MonitorGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Window));
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const QRect cell = cellRect(column, row);
            // Widened by a line's width, since a cell also paints the lines to its right and below
            // it, outside its own rectangle.
            if (!event->region().intersects(cell.adjusted(-kLine, -kLine, kLine, kLine)))
                continue;
            const bool fixed = row == 0 || column == 0;
            const bool selected = !fixed && isSelected(column, row);
            painter.fillRect(cell,
                colours.color(fixed ? QPalette::Button
                        : selected  ? QPalette::Highlight
                                    : QPalette::Base));
            painter.fillRect(
                cell.right() + 1, cell.top(), kLine, kRowHeight + kLine, colours.color(QPalette::Mid));
            painter.fillRect(
                cell.left(), cell.bottom() + 1, kColumnWidth + kLine, kLine, colours.color(QPalette::Mid));
            painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter.drawText(cell.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, cells_[row][column]);
            // The hook shares this painter, and only the pen is set again for the next cell, so a
            // changed font or clip has to be restored by the hook.
            if (drawCell_)
                drawCell_(painter, column, row, cell);
        }
    }
}

std::optional<QPoint> MonitorGrid::dataCellAt(const QPoint &position) const
{
    if (position.x() < kBorder || position.y() < kBorder)
        return std::nullopt;
    // A cell's step includes the line after it: x = 144 gives 143 / 48 = 2, still column 2, and x
    // = 145 gives column 3.
    const int column = (position.x() - kBorder) / (kColumnWidth + kLine);
    const int row = (position.y() - kBorder) / (kRowHeight + kLine);
    if (column < 1 || column >= kColumns || row < 1 || row >= kRows)
        return std::nullopt;
    return QPoint(column, row);
}

// During a drag the position may lie outside the widget, so the result is clamped: x = 900 gives
// 899 / 48 = 18, which becomes column 16.
QPoint MonitorGrid::nearestDataCell(const QPoint &position) const
{
    const int column = (position.x() - kBorder) / (kColumnWidth + kLine);
    const int row = (position.y() - kBorder) / (kRowHeight + kLine);
    return { std::clamp(column, 1, kColumns - 1), std::clamp(row, 1, kRows - 1) };
}

// Anchor and current cell may be any two opposite corners: (5, 3) and (2, 4) select columns 2 to 5
// in rows 3 to 4.
bool MonitorGrid::isSelected(int column, int row) const
{
    return column >= std::min(anchor_.x(), current_.x()) && column <= std::max(anchor_.x(), current_.x())
        && row >= std::min(anchor_.y(), current_.y()) && row <= std::max(anchor_.y(), current_.y());
}

bool MonitorGrid::moveCurrent(QPoint target, bool extend)
{
    target.setX(std::clamp(target.x(), 1, kColumns - 1));
    target.setY(std::clamp(target.y(), 1, kRows - 1));
    const bool moved = target != current_;
    current_ = target;
    if (!extend)
        anchor_ = target;
    // Repaints even when the current cell stayed, because moving the anchor may have collapsed a
    // range.
    update();
    return moved;
}

void MonitorGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only a data cell is selected by a click, even when it is the current one already;
    // a click on a header or beside the cells selects nothing.
    const std::optional<QPoint> cell = dataCellAt(event->position().toPoint());
    dragging_ = cell.has_value();
    if (!cell)
        return;
    moveCurrent(*cell, event->modifiers() & Qt::ShiftModifier);
    emit cellClicked();
}

// Moves the current cell without emitting cellClicked, as the result of moveCurrent is not used.
void MonitorGrid::mouseMoveEvent(QMouseEvent *event)
{
    // A drag that began on a data cell extends the range up to the cells' edge.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        moveCurrent(nearestDataCell(event->position().toPoint()), true);
}

void MonitorGrid::keyPressEvent(QKeyEvent *event)
{
    // The target may step onto a header or past the last cell; moveCurrent clamps it, so Left in
    // column 1 stays there and emits nothing.
    QPoint target = current_;
    switch (event->key()) {
    case Qt::Key_Left:
        target.rx() -= 1;
        break;
    case Qt::Key_Right:
        target.rx() += 1;
        break;
    case Qt::Key_Up:
        target.ry() -= 1;
        break;
    case Qt::Key_Down:
        target.ry() += 1;
        break;
    case Qt::Key_Home:
        target.setX(1);
        break;
    case Qt::Key_End:
        target.setX(kColumns - 1);
        break;
    case Qt::Key_PageUp:
        target.setY(1);
        break;
    case Qt::Key_PageDown:
        target.setY(kRows - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (moveCurrent(target, event->modifiers() & Qt::ShiftModifier))
        emit cellClicked();
}

} // namespace orvanel
