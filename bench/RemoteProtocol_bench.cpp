/*
 * Times how RemoteProtocol answers one command line, with no port or window involved. BenchView
 * takes the window's place: it serves its texts from plain members, looks comments up in a real
 * table and keeps the reply in a member. The benchmark fills table, view and monitor state before
 * the timed loop, then checks what the view kept.
 */
#include "comments/CommentTable.h"
#include "monitor/MonitorCycle.h"
#include "remote/RemoteProtocol.h"

#include <benchmark/benchmark.h>

namespace {

using namespace orvanel;

constexpr int kTableRows = 10'000;

class BenchView : public RemoteView {
public:
    explicit BenchView(const CommentTable &comments)
        : comments_(comments)
    {
    }
    QString modelListText() const override { return QStringLiteral("KV-7000"); }
    QString headText() const override { return head; }
    void setHeadText(const QString &text) override { head = text; }
    QString lastChangeText() const override { return lastChange; }
    void showCommandLine(const QString &text) override { shown = text; }
    QString deviceComment(const QString &devStr) const override { return comments_.commentOf(devStr); }
    void sendReply(const QByteArray &bytes) override { sent = bytes; }
    void invertRelay(const RelayAddress &) override { }

    QString head = QStringLiteral("1000");
    QString lastChange;
    QString shown;
    QByteArray sent;

private:
    // Held by reference, so the table must outlive the view.
    const CommentTable &comments_;
};

// One "RD" line as it comes off the wire: decode, strip, build the reply with the last
// change's comment from a 10,000-row table, encode, hand it to the port.
void BM_ReadCommandLine(benchmark::State &state)
{
    CommentTable comments;
    // Filling starts at row 1 and leaves row 0 unset, so 10,000 comments need 10,001 rows.
    comments.setRowCount(kTableRows + 1);
    for (int row = 1; row <= kTableRows; ++row) {
        comments.setCell(0, row, relayText(row * 10));
        comments.setCell(1, row, QStringLiteral("搬送コンベア 第%1 原点センサー").arg(row));
    }
    BenchView view(comments);
    // Relay number 100000; a lookup that scans from the top passes every other row first.
    view.lastChange = relayText(kTableRows * 10); // the table's last row
    MonitorState monitor;
    monitor.readWords = { 0x0008, 0xFFFF, 0x1234, 0, 0, 0, 0, 0, 0, 0xABCD };
    RemoteProtocol protocol(monitor);
    const QByteArray line("RD\r\n");

    for (auto _ : state) {
        protocol.handleLine(view, line);
        benchmark::DoNotOptimize(view.sent.data());
    }
    // Each reply replaces the one before, so this judges the last one only, and by its length, not
    // its text.
    if (!view.sent.endsWith("\r\n") || view.sent.size() < 100)
        state.SkipWithError("the reply lacks its comment");
}
BENCHMARK(BM_ReadCommandLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
