#pragma once

#include "history/StateTraces.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QTimer;

namespace orvanel {

// A logic-analyser view of up to kMaxLanes relays: one lane each with its number and
// comment, high for ON, over a time axis with a scale. The wheel zooms about the
// pointer, dragging scrolls; while it follows the present (until dragged back, again
// after a double click) the right edge is now. Each lane draws at most a few lines a
// pixel column, so the cost of a paint does not grow with the record.
class TimingChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLanes = 16;
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    struct Lane {
        RelayNumber relay;
        QString comment;
    };

    explicit TimingChart(const StateTraces &traces, Clock clock = {}, QWidget *parent = nullptr);

    // Adds lanes for the relays not shown yet, as long as there is room; returns how many.
    int addLanes(const std::vector<Lane> &lanes);
    void removeAllLanes();
    const std::vector<Lane> &lanes() const { return lanes_; }

    // The time shown: [viewEnd() - span(), viewEnd()].
    qint64 viewEnd() const;
    qint64 span() const { return span_; }
    bool following() const { return following_; }
    void setView(qint64 end, qint64 span);
    void followPresent();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QRect plotArea() const;
    QRect laneArea(int lane) const;
    double msPerPixel() const;
    void zoomAbout(int x, double factor);
    void paintAxis(QPainter &painter, qint64 end) const;
    void paintLane(QPainter &painter, int lane, qint64 end) const;

    const StateTraces &traces_;
    Clock clock_;
    std::vector<Lane> lanes_;
    qint64 end_ = 0;
    qint64 span_ = 20'000;
    bool following_ = true;
    int dragX_ = 0;
    qint64 dragEnd_ = 0;
    QTimer *presentTimer_;
};

} // namespace orvanel
