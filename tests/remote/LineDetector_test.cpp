/*
 * Feeds raw reads to the line detector and checks which lines come out. The Detector fixture
 * records each line the signal delivers and then runs an optional handler, through which tests
 * switch the detector off or feed it again in mid-delivery. A line ends at CR LF however the reads
 * are split. The tests also fix what is lost and what is kept when a line outgrows its bound, the
 * detector is switched, or the time-out passes. An empty entry stands for an overlong line, while
 * a blank line arrives as its CR LF.
 */
#include "remote/LineDetector.h"

#include <QEventLoop>
#include <QList>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using Lines = QList<QByteArray>;

// Runs a real event loop because Qt timers fire only from one; a plain sleep would let the time
// pass without the detector's time-out ever being handled.
void pumpEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Detector {
    explicit Detector(int timeoutMs = LineDetector::kTimeoutMs)
        : detector(timeoutMs)
    {
        // The line is recorded before the handler runs, so the list keeps the order of delivery
        // even when the handler feeds more bytes or switches the detector off.
        QObject::connect(&detector, &LineDetector::lineReceived, [this](const QByteArray &line) {
            lines << line;
            if (onLine)
                onLine(line);
        });
        detector.setEnabled(true);
    }
    void feed(const Lines &reads)
    {
        for (const QByteArray &bytes : reads)
            detector.feed(bytes);
    }

    LineDetector detector;
    Lines lines;
    std::function<void(const QByteArray &)> onLine;
};

QByteArray bytesOf(qsizetype size, char fill)
{
    return QByteArray(size, fill);
}

struct SplitCase {
    const char *name;
    Lines reads;
    Lines lines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase; a failure then shows the case's name.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class LineCutting : public ::testing::TestWithParam<SplitCase> { };

TEST_P(LineCutting, DeliversEveryLineWithItsCrLfOnceAndInOrder)
{
    Detector d;
    d.feed(GetParam().reads);
    EXPECT_EQ(d.lines, GetParam().lines);
}

Lines byteByByte(const QByteArray &bytes)
{
    Lines reads;
    for (char c : bytes)
        reads << QByteArray(1, c);
    return reads;
}

// The names become parts of the test names, so they must be unique and hold only letters, digits
// or underscores. In "A\rB\r\r\n" the second CR of the pair must still count as the start of the
// line end. The NUL case passes its length of 5, since a plain literal would stop at the NUL and
// give only "R".
INSTANTIATE_TEST_SUITE_P(Reads, LineCutting,
    ::testing::Values(SplitCase { "OneLine", { "RD\r\n" }, { "RD\r\n" } },
        SplitCase { "TwoLinesInOneRead", { "CPU\r\nRD\r\n" }, { "CPU\r\n", "RD\r\n" } },
        SplitCase { "ByteByByte", byteByByte("CPU\r\nWR 0500\r\n"), { "CPU\r\n", "WR 0500\r\n" } },
        SplitCase { "CrLfSplitOverReads", { "RD\r", "\nCPU\r", "\n" }, { "RD\r\n", "CPU\r\n" } },
        SplitCase {
            "LoneLfAndCrStayInside", { "RD\nCPU\r\n", "A\rB\r\r\n" }, { "RD\nCPU\r\n", "A\rB\r\r\n" } },
        SplitCase { "LfCrIsNoLineEnd", { "RD\n\rX\r\n" }, { "RD\n\rX\r\n" } },
        SplitCase { "EmptyLine", { "\r\n\r\n" }, { "\r\n", "\r\n" } },
        SplitCase { "TailWaitsForItsEnd", { "RD\r\nCP" }, { "RD\r\n" } },
        SplitCase { "NulBytesAreData", { QByteArray("R\0D\r\n", 5) }, { QByteArray("R\0D\r\n", 5) } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LineBound, ALineUpToTheBoundIsDeliveredWhole)
{
    Detector d;
    // The bound includes the CR LF: kMaxLineBytes - 2 characters plus two bytes fill it exactly.
    const QByteArray longest = bytesOf(LineDetector::kMaxLineBytes - 2, 'x') + "\r\n";
    d.feed({ longest.left(1000), longest.mid(1000) });
    EXPECT_EQ(d.lines, Lines { longest });
}

// Past the bound a line is skipped to its CR LF and delivered empty, so that it still
// gets one answer; the next line is whole again.
TEST(LineBound, ALongerLineIsDeliveredEmptyAndTheNextOneWhole)
{
    // One byte over the bound: kMaxLineBytes - 1 characters plus the CR LF.
    const QByteArray overlong = bytesOf(LineDetector::kMaxLineBytes - 1, 'x') + "\r\n";
    const QByteArray huge = bytesOf(100'000, 'y') + "\r\n";
    const Lines expected { "", "RD\r\n" };
    // The last set splits the CR LF over two reads while the line is being skipped, so the skip
    // has to remember a CR from the read before.
    for (const Lines &reads : { Lines { overlong + "RD\r\n" }, Lines { huge, "RD\r\n" },
             byteByByte(overlong + "RD\r\n"), Lines { huge.left(4095) + "\r", "\n", "RD\r\n" } }) {
        Detector d;
        d.feed(reads);
        EXPECT_EQ(d.lines, expected);
    }
}

TEST(LineBound, NoLineEndInAMegabyteKeepsNothingButTheBound)
{
    Detector d;
    QByteArray noise(1 << 20, '\0');
    // Neighbouring bytes differ by 7919 % 251 = 138, modulo 251, so a CR (13) is followed by 151
    // and not by LF (10).
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) % 251); // never CR followed by LF
    for (qsizetype at = 0; at < noise.size(); at += 4000) {
        d.detector.feed(noise.mid(at, 4000));
        ASSERT_LT(d.detector.heldBytes(), LineDetector::kMaxLineBytes);
    }
    EXPECT_TRUE(d.lines.isEmpty());
    // The noise counts as one overlong line, which this CR LF ends, hence the empty entry before
    // "CPU".
    d.feed({ "\r\nCPU\r\n" });
    EXPECT_EQ(d.lines, Lines({ "", "CPU\r\n" }));
}

TEST(Switching, BytesWhileOffAreLostAndSwitchingDropsWhatWasCollected)
{
    Detector d;
    d.detector.setEnabled(false);
    d.feed({ "CPU\r\n" });
    d.detector.setEnabled(true);
    // Without the switch off and on, these bytes would come out in front of "RD".
    d.feed({ "garbage" });
    d.detector.setEnabled(false);
    d.detector.setEnabled(true);
    d.feed({ "RD\r\n" });
    EXPECT_EQ(d.lines, Lines { "RD\r\n" });
}

TEST(Switching, AHandlerThatSwitchesTheDetectorOffEndsTheRead)
{
    Detector d;
    d.onLine = [&](const QByteArray &) { d.detector.setEnabled(false); };
    d.feed({ "A\r\nB\r\n" });
    EXPECT_EQ(d.lines, Lines { "A\r\n" });
    EXPECT_FALSE(d.detector.isEnabled());
}

// Bytes that come in while a line is handled (a modal box runs the event loop) wait
// until the handler returns: lines are handled one at a time, in order.
TEST(Delivery, BytesArrivingDuringAHandlerWaitForIt)
{
    Detector d;
    int depth = 0;
    int deepest = 0;
    d.onLine = [&](const QByteArray &line) {
        // A depth above 1 would mean that "B" was delivered from inside the handler of "A".
        deepest = std::max(deepest, ++depth);
        if (line == "A\r\n")
            d.detector.feed("B\r\nC");
        --depth;
    };
    d.feed({ "A\r\n", "\r\n" });
    EXPECT_EQ(d.lines, Lines({ "A\r\n", "B\r\n", "C\r\n" }));
    EXPECT_EQ(deepest, 1);
}

TEST(Delivery, WhatWaitsDuringAHandlerIsBounded)
{
    Detector d;
    d.onLine = [&](const QByteArray &line) {
        if (line == "A\r\n") {
            // The line has 10,002 bytes, more than the input buffer takes, so exactly a full
            // buffer is held.
            d.detector.feed(bytesOf(10'000, 'z') + "\r\n");
            EXPECT_EQ(d.detector.heldBytes(), LineDetector::kInputBufferBytes);
        }
    };
    d.feed({ "A\r\n" });
    // The overrun lost the bytes past the input buffer, the CR LF among them.
    EXPECT_EQ(d.lines, Lines { "A\r\n" });
    // This CR LF ends the z's that were kept, and they come out empty like any overlong line.
    d.feed({ "\r\nRD\r\n" });
    EXPECT_EQ(d.lines, Lines({ "A\r\n", "", "RD\r\n" }));
}

TEST(TimeOut, DiscardsTheCollectedBytesAndListensOn)
{
    Detector d(50);
    d.feed({ "RD" });
    pumpEventsFor(200);
    d.feed({ "\r\n", "CPU\r\n" });
    // The first entry is a bare CR LF and not an empty one: "RD" was discarded, so only its line
    // end was left to deliver.
    EXPECT_EQ(d.lines, Lines({ "\r\n", "CPU\r\n" }));
}

TEST(TimeOut, CountsFromTheLatestArming)
{
    // The steps fall at about 600, 700, 1300 and 2600 ms. "B" survives the 1000 ms mark because
    // "A" moved the time-out to 1600; "C" is gone by 2600.
    Detector d(1000);
    pumpEventsFor(600);
    d.feed({ "A\r\n" }); // arms again: the time-out now falls at 1600 ms
    pumpEventsFor(100);
    d.feed({ "B" });
    pumpEventsFor(600); // past the first arming's time-out, before the second's
    d.feed({ "\r\n", "C" });
    pumpEventsFor(1300); // past the time-out of the arming after "B"
    d.feed({ "\r\n" });
    EXPECT_EQ(d.lines, Lines({ "A\r\n", "B\r\n", "\r\n" }));
}

} // namespace
} // namespace orvanel
