#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvanel::bench {

// Prints the results as usual and keeps each benchmark's median time per iteration: the
// machine is shared, so single runs vary.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> milliseconds;
};

// The main of a benchmark of widgets: an offscreen application around the benchmarks, the
// record of every window they open in a scratch folder; afterRuns prints a verdict.
inline int runWidgetBenchmarks(int argc, char **argv, const std::function<void()> &afterRuns = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    const QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (afterRuns)
        afterRuns();
    benchmark::Shutdown();
    return 0;
}

} // namespace orvanel::bench
