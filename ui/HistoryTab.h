#pragma once

#include "history/HistoryRecorder.h"
#include "ui/TimingChart.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace orvanel {

class Dialogs;

// The third tab: the record of this run (newest first, with a filter), the checklist of
// the I/O list with its count, and the timing chart of the relays the user picks. Its
// controls sit in layouts, so that it fills whatever size the tab has.
class HistoryTab : public QWidget {
    Q_OBJECT
public:
    HistoryTab(HistoryRecorder &recorder, Dialogs &dialogs, TimingChart::Clock clock = {},
        QWidget *parent = nullptr);

    // Handlers of its controls.
    void filterChanged();
    void saveRecord();
    void clearRecord();
    void uncheckedOnlyToggled();
    void saveChecklist();
    // Lists the rows of the I/O list that name no relay.
    void showSkippedRows();
    // The relays of the rows selected in the record and the checklist go to the chart.
    void addSelectionToChart();
    void showFileState(const QString &text);
    // The measured period of the reads and the shortest pulse they are sure to see.
    void showRhythm(qint64 period, qint64 surePulse);

    QLineEdit *filterEdit;
    QPushButton *saveRecordButton;
    QPushButton *clearButton;
    QLabel *fileLabel;
    QTableView *recordView;
    QLabel *summaryLabel;
    QCheckBox *uncheckedOnlyBox;
    // "3 行はリレー番号ではありません", hidden while every row names a relay.
    QPushButton *skippedRowsButton;
    QPushButton *saveChecklistButton;
    QTableView *checklistView;
    QLabel *rhythmLabel;
    QPushButton *addToChartButton;
    QPushButton *clearChartButton;
    TimingChart *chart;

private:
    QWidget *buildRecordPane();
    QWidget *buildChecklistPane();
    QWidget *buildChartPane(TimingChart::Clock clock);
    void wire();
    // Asks for a file name (CSV, confirming an overwrite); empty when the user cancelled.
    QString chooseCsvFile();
    std::vector<TimingChart::Lane> selectedLanes() const;
    void showChecklistCounts(Checklist::Summary summary);

    HistoryRecorder &recorder_;
    Dialogs &dialogs_;
};

} // namespace orvanel
