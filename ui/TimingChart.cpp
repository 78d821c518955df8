/*
 * Paints relay levels over time, one lane per relay above a shared time axis. The view is a
 * stretch of span_ milliseconds ending at viewEnd(), which is the clock's time while following_ is
 * set and the fixed end_ otherwise. Wheel and drag change these values and ask for a repaint, and
 * painting works out its positions from them afresh. A timer repaints the chart while it follows
 * the present and has lanes.
 */
#include "ui/TimingChart.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

namespace orvanel {

namespace {

constexpr int kLabelWidth = 180;
constexpr int kLaneHeight = 34;
constexpr int kAxisHeight = 26;
constexpr int kRightMargin = 10;
constexpr int kMinTickSpacing = 90;
constexpr qint64 kMinSpan = 200;
constexpr qint64 kMaxSpan = qint64 { 7 } * 24 * 3600 * 1000;
constexpr int kRepaintIntervalMs = 250;

const QColor kBackground(16, 20, 24);
const QColor kGrid(52, 60, 68);
const QColor kTrace(60, 220, 110);
const QColor kOnFill(60, 220, 110, 50);
const QColor kUnknown(120, 128, 136);

// The tick step: 1, 2 or 5 times a power of ten milliseconds, at least minimum.
qint64 tickStep(double minimum)
{
    // With 60,000 ms across 600 pixels, 90 pixels stand for 9,000 ms, and the first step that
    // reaches this is 10,000.
    for (qint64 power = 1;; power *= 10)
        for (const qint64 factor : { 1, 2, 5 })
            if (double(power * factor) >= minimum)
                return power * factor;
}

QString tickText(qint64 time, qint64 step)
{
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(time);
    // With steps under a second, neighbouring ticks would read the same without milliseconds.
    return moment.toString(step < 1000 ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
}

} // namespace

TimingChart::TimingChart(const StateTraces &traces, Clock clock, QWidget *parent)
    : QWidget(parent)
    , traces_(traces)
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
    , presentTimer_(new QTimer(this))
{
    setMouseTracking(false);
    presentTimer_->setInterval(kRepaintIntervalMs);
    connect(presentTimer_, &QTimer::timeout, this, [this] {
        // A fixed view does not move with the clock, so the timer leaves it alone.
        if (following_ && !lanes_.empty())
            update();
    });
}

// Returns how many lanes were really added. A relay already shown is skipped, also when it comes
// twice in the same list, and adding stops at kMaxLanes.
int TimingChart::addLanes(const std::vector<Lane> &lanes)
{
    int added = 0;
    for (const Lane &lane : lanes) {
        if (int(lanes_.size()) >= kMaxLanes)
            break;
        const bool shown = std::any_of(
            lanes_.begin(), lanes_.end(), [&](const Lane &other) { return other.relay == lane.relay; });
        if (shown)
            continue;
        lanes_.push_back(lane);
        ++added;
    }
    if (added > 0) {
        updateGeometry();
        update();
    }
    return added;
}

void TimingChart::removeAllLanes()
{
    lanes_.clear();
    updateGeometry();
    update();
}

qint64 TimingChart::viewEnd() const
{
    return following_ ? clock_() : end_;
}

// Fixes the view, so the chart stops following the present. The span is held between 200 ms and
// seven days; the end is taken as given.
void TimingChart::setView(qint64 end, qint64 span)
{
    span_ = std::clamp(span, kMinSpan, kMaxSpan);
    end_ = end;
    following_ = false;
    update();
}

void TimingChart::followPresent()
{
    following_ = true;
    update();
}

QSize TimingChart::sizeHint() const
{
    return { 800, kAxisHeight + kLaneHeight * std::max<int>(int(lanes_.size()), 4) };
}

QSize TimingChart::minimumSizeHint() const
{
    return { kLabelWidth + 100, kAxisHeight + kLaneHeight };
}

QRect TimingChart::plotArea() const
{
    // The width is at least 1, as msPerPixel divides by it.
    return { kLabelWidth, 0, std::max(width() - kLabelWidth - kRightMargin, 1), height() - kAxisHeight };
}

QRect TimingChart::laneArea(int lane) const
{
    const QRect plot = plotArea();
    return { plot.left(), lane * kLaneHeight, plot.width(), kLaneHeight };
}

double TimingChart::msPerPixel() const
{
    return double(span_) / plotArea().width();
}

void TimingChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.fillRect(plotArea(), kBackground);
    // Read once, so that the axis and the lanes share one end although the clock runs on.
    const qint64 end = viewEnd();
    paintAxis(painter, end);
    for (int lane = 0; lane < int(lanes_.size()); ++lane)
        paintLane(painter, lane, end);
}

void TimingChart::paintAxis(QPainter &painter, qint64 end) const
{
    const QRect plot = plotArea();
    const double perPixel = msPerPixel();
    const qint64 step = tickStep(kMinTickSpacing * perPixel);
    const qint64 start = end - span_;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLine(plot.left(), plot.bottom() + 1, plot.right(), plot.bottom() + 1);
    // Ticks lie on multiples of the step, so they move along with the trace. A start of 12,500
    // with step 5,000 puts the first one at 15,000.
    for (qint64 tick = (start / step + 1) * step; tick <= end; tick += step) {
        const int x = plot.left() + int(double(tick - start) / perPixel);
        painter.setPen(kGrid);
        painter.drawLine(x, plot.top(), x, plot.bottom());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawLine(x, plot.bottom() + 1, x, plot.bottom() + 5);
        painter.drawText(QRect(x - 60, plot.bottom() + 5, 120, kAxisHeight - 5),
            Qt::AlignHCenter | Qt::AlignTop, tickText(tick, step));
    }
}

// Walks the lane's steps pixel column by pixel column: a column with one change draws
// its edge, a column with many draws one full-height bar.
void TimingChart::paintLane(QPainter &painter, int lane, qint64 end) const
{
    const Lane &info = lanes_[std::size_t(lane)];
    const QRect area = laneArea(lane);
    if (area.top() >= plotArea().bottom())
        return;
    const QRect label(4, area.top(), kLabelWidth - 8, area.height());
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, relayText(info.relay));
    // Back to the regular font before the comment is measured, so that the elided text fits.
    painter.setFont(font());
    const QRect commentRect = label.adjusted(48, 0, 0, 0);
    painter.drawText(commentRect, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(info.comment, Qt::ElideRight, commentRect.width()));
    painter.setPen(kGrid);
    painter.drawLine(area.left(), area.bottom(), area.right(), area.bottom());

    // In the top lane, rows 0 to 33, On is drawn at 7, Off at 27 and Unknown between them at 17.
    const int high = area.top() + 7;
    const int low = area.bottom() - 6;
    const auto yOf = [&](Level level) {
        return level == Level::On ? high : level == Level::Off ? low : (high + low) / 2;
    };
    const std::span<const LevelStep> steps = traces_.steps(info.relay);
    const double perPixel = msPerPixel();
    const qint64 start = end - span_;
    const auto after = [](qint64 t, const LevelStep &step) { return t < step.time; };
    // Nothing is known beyond the present.
    const int knownWidth = int(std::clamp(double(clock_() - start) / perPixel, 0.0, double(area.width())));
    // The binary searches need the steps in order of time. The last step at or before the left
    // edge gives the level there; without one it is Unknown.
    auto next = std::upper_bound(steps.begin(), steps.end(), start, after);
    Level level = next == steps.begin() ? Level::Unknown : std::prev(next)->level;
    int runStart = 0;
    // Draws the level held since runStart up to x. It reads level by reference, so it has to run
    // before level takes its new value.
    const auto finishRun = [&](int x) {
        if (x <= runStart)
            return;
        const int left = area.left() + runStart;
        const int right = area.left() + x;
        if (level == Level::On)
            painter.fillRect(QRect(QPoint(left, high), QPoint(right, low)), kOnFill);
        painter.setPen(level == Level::Unknown ? QPen(kUnknown, 1, Qt::DashLine) : QPen(kTrace, 2));
        painter.drawLine(left, yOf(level), right, yOf(level));
    };
    for (int x = 0; x < knownWidth && next != steps.end(); ++x) {
        // At 100 ms per pixel, column 3 ends 400 ms after the start, so changes at 310 and 360 ms
        // both fall into it.
        const qint64 columnEnd = start + qint64(double(x + 1) * perPixel);
        const auto columnNext = std::upper_bound(next, steps.end(), columnEnd, after);
        if (columnNext == next)
            continue;
        finishRun(x);
        const Level before = level;
        level = std::prev(columnNext)->level;
        // On, Off and On again within one column would leave an edge of no height, so several
        // changes draw the full bar.
        const bool many = columnNext - next > 1;
        painter.setPen(QPen(kTrace, 2));
        painter.drawLine(
            area.left() + x, many ? high : yOf(before), area.left() + x, many ? low : yOf(level));
        runStart = x;
        next = columnNext;
    }
    // The last run reaches to the present, or to the right edge if that comes first.
    finishRun(knownWidth);
}

// A factor below 1 zooms in. While following, only the span changes and the right edge stays at
// the present. In a fixed view with the pointer halfway, going from 60,000 to 30,000 ms moves the
// end 15,000 ms earlier.
void TimingChart::zoomAbout(int x, double factor)
{
    const QRect plot = plotArea();
    const qint64 end = viewEnd();
    const qint64 newSpan = std::clamp(qint64(double(span_) * factor), kMinSpan, kMaxSpan);
    if (following_) {
        span_ = newSpan;
    } else {
        // The moment under the pointer stays where it is.
        const double fromRight
            = double(plot.right() - std::clamp(x, plot.left(), plot.right())) / plot.width();
        const qint64 pointed = end - qint64(fromRight * double(span_));
        end_ = pointed + qint64(fromRight * double(newSpan));
        span_ = newSpan;
    }
    update();
}

void TimingChart::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    if (delta.y() != 0) {
        // A usual wheel notch is 120 units: one up multiplies the span by 0.8, one down by 1.25,
        // so opposite notches cancel out unless a limit is reached.
        zoomAbout(int(event->position().x()), std::pow(1.25, -delta.y() / 120.0));
    } else if (delta.x() != 0) {
        // 120 units sideways shift the view by a tenth of its span, and setView ends the
        // following.
        setView(viewEnd() - qint64(delta.x() / 120.0 * span_ / 10), span_);
    }
    event->accept();
}

void TimingChart::mousePressEvent(QMouseEvent *event)
{
    // Moves are measured from the press, not from the previous move, so rounding does not add up
    // during a drag.
    dragX_ = int(event->position().x());
    dragEnd_ = viewEnd();
    event->accept();
}

void TimingChart::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int dx = int(event->position().x()) - dragX_;
    // Dragging right shows earlier times: 50 pixels at 100 ms each move the end back by 5,000 ms.
    const qint64 end = dragEnd_ - qint64(dx * msPerPixel());
    // Dragged up to the present, the chart follows it again.
    if (end >= clock_())
        followPresent();
    else
        setView(end, span_);
    event->accept();
}

void TimingChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    followPresent();
    event->accept();
}

void TimingChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer runs only between show and hide, so a hidden chart causes no wake-ups.
    presentTimer_->start();
}

void TimingChart::hideEvent(QHideEvent *event)
{
    presentTimer_->stop();
    QWidget::hideEvent(event);
}

} // namespace orvanel
