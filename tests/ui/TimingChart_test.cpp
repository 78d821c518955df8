/*
 * Renders the chart into an image and reads single pixels, and drives it with synthetic wheel and
 * mouse events. The fixture owns the traces and the clock value that the chart reads, so a test
 * changes the picture by noting another cycle, and time stands still. With the view ending at 11 s
 * and 20 s wide, column x shows (x - 180) * 20000 / 610 - 9000 ms: x = 400 is about -1.8 s, before
 * the relay was watched, and x = 780 about 10.7 s.
 */
#include "ui/TimingChart.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// An 800 x 200 chart at the time 11 s: 20 s shown over the plot's 610 pixel columns,
// which begin at x = 180. Relay 0003 is ON from 1 s on; 4321 was never watched.
class TimingChartTest : public ::testing::Test {
protected:
    TimingChartTest()
    {
        const HistoryEntry on { 1000, 3, Change::StartOn, {} };
        traces.noteCycle(1000, CycleStart::Opened, 0, { &on, 1 });
        chart.addLanes({ { 3, "搬送モーター①" }, { 4321, "" } });
        chart.resize(800, 200);
    }

    // Grabs anew on each call, so changes to the traces since the last call are seen.
    QColor pixel(int x, int y) { return chart.grab().toImage().pixelColor(x, y); }

    void send(QEvent::Type type, int x, Qt::MouseButtons buttons)
    {
        QMouseEvent event(
            type, QPointF(x, 50), chart.mapToGlobal(QPointF(x, 50)), Qt::LeftButton, buttons, {});
        QCoreApplication::sendEvent(&chart, &event);
    }

    // now and traces stand before chart, which is built from them: members are constructed in this
    // order and destroyed in reverse.
    qint64 now = 11'000;
    StateTraces traces;
    TimingChart chart { traces, [this] { return now; } };
    const QColor trace { 60, 220, 110 };
};

TEST_F(TimingChartTest, OnIsDrawnHighOffLowAndUnknownDashedInTheMiddle)
{
    // A lane is 34 pixels high and its levels lie 7 from either edge: 7 for ON, 27 for OFF.
    const int laneHigh = 7;
    const int laneLow = 34 - 7;
    EXPECT_EQ(pixel(780, laneHigh), trace) << "0003 ON at the present";
    EXPECT_NE(pixel(780, laneLow), trace);
    EXPECT_NE(pixel(400, laneHigh), trace) << "unknown before it was watched";
    // A single column could fall into a gap between dashes, so eight neighbours are tried, each
    // against the pixel 6 rows above. The middle is row 17 in lane 0 and row 51 in lane 1.
    const auto drawnInTheMiddle = [&](int lane, int x) {
        const QImage image = chart.grab().toImage();
        const int middle = lane * 34 + (7 + 27) / 2;
        for (int dx = 0; dx < 8; ++dx)
            if (image.pixelColor(x + dx, middle) != image.pixelColor(x + dx, middle - 6))
                return true;
        return false;
    };
    EXPECT_TRUE(drawnInTheMiddle(0, 400));
    EXPECT_TRUE(drawnInTheMiddle(1, 700));

    const HistoryEntry off { 6000, 3, Change::Off, {} };
    traces.noteCycle(6000, CycleStart::None, 0, { &off, 1 });
    EXPECT_EQ(pixel(780, 33 - 6), trace) << "0003 OFF now";
}

TEST_F(TimingChartTest, TheWheelZoomsDraggingScrollsAndADoubleClickFollowsThePresent)
{
    EXPECT_TRUE(chart.following());
    // An angle delta of 120 is one wheel notch, which takes the span from 20 s to 16 s.
    QWheelEvent wheel(QPointF(500, 50), chart.mapToGlobal(QPointF(500, 50)), {}, QPoint(0, 120), Qt::NoButton,
        {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&chart, &wheel);
    EXPECT_EQ(chart.span(), 16'000);
    EXPECT_EQ(chart.viewEnd(), now) << "zooming while following keeps the present at the right";

    // 61 pixels to the right at 16000 / 610 ms each go back 1600 ms, so the view ends near 9400;
    // the tolerance of 2 allows for rounding.
    send(QEvent::MouseButtonPress, 500, Qt::LeftButton);
    send(QEvent::MouseMove, 561, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 561, Qt::NoButton);
    EXPECT_FALSE(chart.following());
    EXPECT_NEAR(double(chart.viewEnd()), 11'000 - 61 * 16'000 / 610.0, 2);

    send(QEvent::MouseButtonDblClick, 561, Qt::LeftButton);
    EXPECT_TRUE(chart.following());
    EXPECT_EQ(chart.viewEnd(), now);
}

TEST_F(TimingChartTest, TakesSixteenLanesEachRelayOnce)
{
    // Two of the sixteen lanes are taken, so 14 of these 20 relays find a place.
    std::vector<TimingChart::Lane> lanes;
    for (RelayNumber relay = 0; relay < 20; ++relay)
        lanes.push_back({ relay, {} });
    EXPECT_EQ(chart.addLanes(lanes), 14) << "0003 is shown already";
    EXPECT_EQ(chart.lanes().size(), 16U);
}

} // namespace
} // namespace orvanel
