// A monitor cycle recording to a folder, run as a child process that a test kills: the
// simulated PLC flips the sixteen relays of channel 0 every cycle, and after each cycle
// the program prints "cycle N" once the cycle's lines are in the file and its edges with
// the check's writer. The check (in FOLDER/checks) lists the sixteen relays, 0015 marked
// 対象外 by "child".
#include "history/HistoryRecorder.h"
#include "monitor/CycleReader.h"
#include "monitor/MonitorCycle.h"
#include "plc/SimulatedPlc.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {

struct NoWindow : orvanel::MonitorView {
    orvanel::RelayNumber head() const override { return 0; }
    void showLastChange(const QString &, orvanel::Edge) override { }
    void showLastChangeComment(const QString &) override { }
    void clearLastChange() override { }
    void setMonitorCell(int, int, const QString &) override { }
    void setRowLabel(int, const QString &) override { }
};

struct NoComments : orvanel::CommentLookup {
    QString commentOf(const QString &) const override { return QStringLiteral("ベルト①"); }
};

} // namespace

int main(int argc, char *argv[])
{
    const QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    orvanel::SimulatedPlc plc;
    plc.connect();
    const NoComments comments;
    orvanel::MonitorCycle cycle(comments);
    orvanel::CycleReader reader;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    orvanel::HistoryRecorder recorder({ folder, folder + QStringLiteral("/checks") });
    cycle.setObserver(&recorder);
    orvanel::Checklist &checklist = recorder.checklist();
    while (checklist.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::vector<orvanel::IoListRow> rows;
    for (orvanel::RelayNumber relay = 0; relay < 16; ++relay)
        rows.push_back({ orvanel::relayText(relay), QStringLiteral("ベルト①") });
    checklist.setIoList(rows);
    const int lastRow = 15;
    checklist.mark({ &lastRow, 1 }, orvanel::MarkKind::Excluded, {}, QStringLiteral("child"));
    NoWindow window;
    for (long number = 1;; ++number) {
        plc.setWord(0, number % 2 == 1 ? 0xFFFF : 0);
        cycle.apply(window, reader.read(plc, cycle.order(window)));
        checklist.waitWritten();
        std::printf("cycle %ld\n", number);
        std::fflush(stdout);
        QThread::msleep(5);
    }
}
