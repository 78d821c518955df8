/*
 * Checks which colours and text a monitor cell gets, how tall its font is, and which pixels are
 * painted. The look depends only on the cell's place, its text and the three monitor texts, so it
 * is tested from a table of cases with no painting. The drawing tests go the other way: they paint
 * a given look into an image and read single pixels back.
 */
#include "ui/Colours.h"
#include "ui/GridPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using Fill = CellLook::Fill;
const QColor kLime { 0, 255, 0 };
const QColor kSilver { 192, 192, 192 };
const QColor kGray { 128, 128, 128 };

// One row of the table: the inputs of monitorCellLook() and the look expected. name becomes part
// of the test's name, so it must be unique and made of letters and digits.
struct PainterCase {
    const char *name;
    int column;
    int row;
    QString cellText;
    MonitorTexts texts;
    CellLook look;
};

class PainterRule : public ::testing::TestWithParam<PainterCase> { };

TEST_P(PainterRule, ColoursEachCellByItsRole)
{
    const PainterCase &c = GetParam();
    EXPECT_EQ(monitorCellLook(c.column, c.row, c.cellText, c.texts), c.look);
}

// In order: the head relay, the relay of the last edge, and that edge's state. "Edit2" is neither
// a number nor a state, so no cell is marked as the last edge.
const MonitorTexts kStart { "0000", "Edit2", "Edit2" };

// With head 0000, relay 0003 belongs in row 1, column 3 + 1 = 4. ON shows the cell's own text,
// even when empty, while OFF shows the edge's number. 0016 has no column, as bits end at 15, and
// must not wrap round to column 1 of row 2. The head "CF" gives the same place as 0000.
INSTANTIATE_TEST_SUITE_P(Cells, PainterRule,
    ::testing::Values(
        PainterCase { "TopLeft", 0, 0, "R", kStart, { Fill::WholeCell, kLime, Qt::black, "R" } },
        PainterCase { "ColumnHeader", 5, 0, "4", kStart, { Fill::WholeCell, kSilver, kGray, "4" } },
        PainterCase { "RowHeader", 0, 3, "0200", kStart, { Fill::WholeCell, kSilver, kGray, "0200" } },
        PainterCase { "LiveRelay", 4, 1, "0003", kStart, { Fill::Inset, kOrange, Qt::white, "0003" } },
        PainterCase { "EmptyCell", 4, 1, "", kStart, {} },
        PainterCase { "EdgeNeitherOnNorOff", 4, 1, "0003", { "0000", "0003", "on" },
            { Fill::Inset, kOrange, Qt::white, "0003" } },
        PainterCase { "OnEdgeBeforeTheGridCatchesUp", 4, 1, "", { "0000", "0003", "ON" },
            { Fill::Inset, Qt::red, Qt::white, "" } },
        PainterCase { "OnEdgeOnceWritten", 4, 1, "0003", { "0000", "0003", "ON" },
            { Fill::Inset, Qt::red, Qt::white, "0003" } },
        PainterCase { "OffEdgeShowsTheLastNumber", 4, 1, "", { "0000", "0003", "OFF" },
            { Fill::Inset, kLime, Qt::black, "0003" } },
        PainterCase { "EdgeBelowTheHead", 6, 10, "", { "1000", "0905", "ON" }, {} },
        PainterCase { "EdgeBeyondColumn16", 1, 2, "", { "0000", "0016", "ON" }, {} },
        PainterCase { "EdgeThatIsNotANumber", 1, 1, "", { "0000", "Edit2", "ON" }, {} },
        PainterCase { "HeadThatIsNotANumber", 4, 1, "", { "CF", "0003", "ON" },
            { Fill::Inset, Qt::red, Qt::white, "" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PainterFont, HeightIsTwentyTimesTheScaleTruncatedAndHeldInRange)
{
    EXPECT_EQ(monitorFontHeight(1.0), 20);
    EXPECT_EQ(monitorFontHeight(2.0), 40);
    // 1.99 × 20 = 39.8 is cut to 39, not rounded to 40.
    EXPECT_EQ(monitorFontHeight(1.99), 39);
    EXPECT_EQ(monitorFontHeight(1.55), 31);
    EXPECT_EQ(monitorFontHeight(0.0), 1);
    EXPECT_EQ(monitorFontHeight(-3.0), 1);
    // Neither 1e300 nor NaN fits an int, so the bounds 1 and 2000 have to be applied before the
    // conversion.
    EXPECT_EQ(monitorFontHeight(1e300), 2000);
    EXPECT_EQ(monitorFontHeight(std::nan("")), 1);
}

TEST(PainterDrawing, FillsTheInsetAndLeavesTheFrame)
{
    QImage image(47, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintMonitorCell(painter, image.rect(), { Fill::Inset, kOrange, Qt::white, "" }, QFont());
    painter.end();
    // The last pixel of a 47 × 24 image is (46, 23), so an inset of one pixel fills (1, 1) to (45,
    // 22).
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(1, 1), kOrange);
    EXPECT_EQ(image.pixelColor(45, 22), kOrange);
    EXPECT_EQ(image.pixelColor(46, 23), QColor(Qt::white));
}

TEST(PainterDrawing, HeaderFillsTheWholeCell)
{
    QImage image(47, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintMonitorCell(painter, image.rect(), { Fill::WholeCell, kSilver, kGray, "" }, QFont());
    painter.end();
    EXPECT_EQ(image.pixelColor(0, 0), kSilver);
    EXPECT_EQ(image.pixelColor(46, 23), kSilver);
}

} // namespace
} // namespace orvanel
