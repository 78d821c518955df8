#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace orvanel {

// The monitor grid: 17 columns by 11 rows of fixed size, row 0 and column 0 fixed
// headers, data cells not editable. It draws each cell plainly (background, grid lines,
// text) and then hands the cell to the draw-cell hook. The current cell is always a data
// cell; it moves by a click on one and by the arrow keys; a range is selected by dragging
// or with Shift.
class MonitorGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 17;
    static constexpr int kRows = 11;
    static constexpr int kColumnWidth = 47;
    static constexpr int kRowHeight = 24;

    using DrawCell = std::function<void(QPainter &, int column, int row, const QRect &)>;

    explicit MonitorGrid(QWidget *parent = nullptr);

    QString cell(int column, int row) const { return cells_[row][column]; }
    // Writing a cell always marks it for repainting, even with the text it holds.
    void setCell(int column, int row, const QString &text);
    QRect cellRect(int column, int row) const;

    int currentColumn() const { return current_.x(); }
    int currentRow() const { return current_.y(); }
    void setCurrentCell(int column, int row);

    void setDrawCell(DrawCell hook) { drawCell_ = std::move(hook); }

signals:
    // A click on a cell, or the keyboard moving the current cell.
    void cellClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<QPoint> dataCellAt(const QPoint &position) const;
    QPoint nearestDataCell(const QPoint &position) const;
    bool isSelected(int column, int row) const;
    bool moveCurrent(QPoint target, bool extend);

    std::array<std::array<QString, kColumns>, kRows> cells_;
    QPoint current_ { 1, 1 };
    QPoint anchor_ { 1, 1 };
    bool dragging_ = false;
    DrawCell drawCell_;
};

} // namespace orvanel
