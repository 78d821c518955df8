// The 履歴 tab at a million rows: scrolling a page, filtering, one cycle's 160 changes
// reaching the recorder while the record is shown, the view taking them in; and the
// timing chart painting 16 full lanes. Target: each step under 100 ms, the recorder's
// part of a cycle well under 1 ms.
#include "BenchSupport.h"
#include "history/HistoryRecorder.h"
#include "ui/TimingChart.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

namespace orvanel {
namespace {

constexpr std::size_t kRows = 1'000'000;
constexpr qint64 kStart = 1'800'000'000'000;

// One cycle's changes: all 160 relays of the window flipping, as in the worst cycle.
std::vector<HistoryEntry> cycleEntries(qint64 time, bool on, const std::vector<QString> &comments)
{
    std::vector<HistoryEntry> entries;
    for (int index = 0; index < kWindowRelays; ++index)
        entries.push_back(
            { time, windowRelay(0, index), on ? Change::On : Change::Off, comments[std::size_t(index)] });
    return entries;
}

std::vector<QString> comments()
{
    std::vector<QString> texts;
    for (int index = 0; index < kWindowRelays; ++index)
        texts.push_back(QStringLiteral("搬送コンベア%1 モーター").arg(index));
    return texts;
}

void fill(HistoryRecord &record)
{
    const std::vector<QString> texts = comments();
    for (std::size_t cycle = 0; cycle * kWindowRelays < kRows; ++cycle)
        record.append(cycleEntries(kStart + qint64(cycle) * 250, cycle % 2 == 0, texts));
}

QTableView *showRecord(HistoryRecord &record)
{
    auto *view = new QTableView;
    view->setModel(&record);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->horizontalHeader()->setStretchLastSection(true);
    view->resize(800, 600);
    view->show();
    QApplication::processEvents();
    return view;
}

void BM_RecordScrollPage(benchmark::State &state)
{
    HistoryRecord record;
    fill(record);
    record.publishPending();
    std::unique_ptr<QTableView> view(showRecord(record));
    QScrollBar *bar = view->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + bar->pageStep() * 997) % bar->maximum();
        bar->setValue(value);
        view->viewport()->repaint();
    }
    state.counters["rows"] = double(record.rowCount());
}
BENCHMARK(BM_RecordScrollPage)->Unit(benchmark::kMillisecond);

void BM_RecordFilter(benchmark::State &state)
{
    HistoryRecord record;
    fill(record);
    record.publishPending();
    std::unique_ptr<QTableView> view(showRecord(record));
    const QString filters[]
        = { QStringLiteral("コンベア15 "), QStringLiteral("0512"), QStringLiteral("モーター"), QString() };
    int step = 0;
    for (auto _ : state) {
        record.setFilter(filters[step++ % 4]);
        view->viewport()->repaint();
    }
}
BENCHMARK(BM_RecordFilter)->Unit(benchmark::kMillisecond);

// One worst cycle reaching a shown million-row record, its checklist and traces.
void BM_RecorderCycleWhileShown(benchmark::State &state)
{
    QTemporaryDir dir;
    qint64 now = kStart;
    HistoryRecorder recorder({ dir.filePath("history"), dir.filePath("checks") }, {}, [&] { return now; });
    fill(recorder.record());
    recorder.record().publishPending();
    std::vector<IoListRow> ioList;
    for (int index = 0; index < kWindowRelays; ++index)
        ioList.push_back({ relayText(windowRelay(0, index)), comments()[std::size_t(index)] });
    recorder.checklist().setIoList(ioList);
    std::unique_ptr<QTableView> view(showRecord(recorder.record()));
    const std::vector<QString> texts = comments();
    std::vector<RelayChange> changes;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        changes.clear();
        for (int index = 0; index < kWindowRelays; ++index)
            changes.push_back(
                { windowRelay(0, index), on ? Edge::On : Edge::Off, texts[std::size_t(index)] });
        now += 250;
        recorder.cycleCompleted({ CycleStart::None, 0, changes, {}, {}, {}, {} });
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RecorderCycleWhileShown)->Unit(benchmark::kMicrosecond);

// What the shown record does with those changes at its next interval: take in the new
// row count and repaint.
void BM_RecordPublishWhileShown(benchmark::State &state)
{
    HistoryRecord record;
    fill(record);
    record.publishPending();
    std::unique_ptr<QTableView> view(showRecord(record));
    const std::vector<QString> texts = comments();
    qint64 time = kStart;
    for (auto _ : state) {
        record.append(cycleEntries(time += 250, true, texts));
        record.publishPending();
        view->viewport()->repaint();
    }
}
BENCHMARK(BM_RecordPublishWhileShown)->Unit(benchmark::kMillisecond);

// The traces' whole bound shared by 16 lanes.
void BM_ChartPaintSixteenFullLanes(benchmark::State &state)
{
    StateTraces traces;
    const qint64 steps = qint64(StateTraces::kMaxSteps) / TimingChart::kMaxLanes;
    for (qint64 step = 0; step < steps; ++step) {
        std::vector<HistoryEntry> entries;
        for (RelayNumber relay = 0; relay < TimingChart::kMaxLanes; ++relay)
            entries.push_back({ kStart + step * 250, relay, step % 2 == 0 ? Change::On : Change::Off, {} });
        traces.noteCycle(kStart + step * 250, CycleStart::None, 0, entries);
    }
    const qint64 end = kStart + steps * 250;
    TimingChart chart(traces, [end] { return end; });
    std::vector<TimingChart::Lane> lanes;
    for (RelayNumber relay = 0; relay < TimingChart::kMaxLanes; ++relay)
        lanes.push_back({ relay, QStringLiteral("コメント") });
    chart.addLanes(lanes);
    chart.resize(1200, 600);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    qint64 span = 60'000;
    for (auto _ : state) {
        // From a minute to the whole record: the wide views hold many changes a pixel.
        span = span >= steps * 250 ? 60'000 : span * 4;
        chart.setView(end, span);
        QPainter painter(&image);
        chart.render(&painter);
    }
}
BENCHMARK(BM_ChartPaintSixteenFullLanes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvanel

int main(int argc, char **argv)
{
    return orvanel::bench::runWidgetBenchmarks(argc, argv);
}
