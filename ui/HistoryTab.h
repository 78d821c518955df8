#pragma once

#include "core/SettingsPath.h"
#include "history/HistoryRecorder.h"
#include "ui/TimingChart.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTableView;
class QThread;

namespace orvanel {

class Dialogs;
class ElidedLabel;

// The third tab: the record of this run (newest first, with a filter), the check of the
// I/O list with its count, its marks and its sign-off sheet, and the timing chart of the
// relays the user picks. Its controls sit in layouts, so that it fills whatever size the
// tab has; from the window's own size up, no text is cut: sentences wrap, and a file name
// or a comment that runs too long ends with "…" and shows whole in its tooltip.
class HistoryTab : public QWidget {
    Q_OBJECT
public:
    // Shows the print preview of the printer, whose pages the function paints.
    using PrintPreview = std::function<void(QPrinter &printer, const std::function<void(QPrinter &)> &paint)>;

    // The settings file keeps the 確認者's name in [Check] Inspector.
    HistoryTab(HistoryRecorder &recorder, Dialogs &dialogs, SettingsLocation settings,
        TimingChart::Clock clock = {}, QWidget *parent = nullptr);
    ~HistoryTab() override;

    // Handlers of its controls.
    void filterChanged();
    void saveRecord();
    void clearRecord();
    void uncheckedOnlyToggled();
    void saveChecklist();
    // Lists the rows of the I/O list that name no relay.
    void showSkippedRows();
    // Marks the devices of the selected checklist rows; NG and 保留 ask for a note.
    void markSelected(MarkKind kind);
    // Dismisses the wiring suspects of the devices of the selected checklist rows.
    void dismissSelectedSuspects();
    void changeInspector();
    // The sign-off sheet: written by a thread of its own, or printed after a preview.
    void exportSheet();
    void printSheet();
    void startNewCheck();
    // 次の確認, and the device of the selected checklist row to be checked now.
    void nextCheck();
    void guideSelected();
    void setPrintPreview(PrintPreview preview) { printPreview_ = std::move(preview); }
    // Blocks until a sheet being written is done (tests; the tab's end).
    void waitForSheet();
    // The relays of the rows selected in the record and the checklist go to the chart.
    void addSelectionToChart();
    void showFileState(const QString &text);
    // The measured period of the reads and the shortest pulse they are sure to see.
    void showRhythm(qint64 period, qint64 surePulse);
    void showNotice(const QString &notice);

    QLineEdit *filterEdit;
    QPushButton *saveRecordButton;
    QPushButton *clearButton;
    // Opens the program's log (the window shows it).
    QPushButton *logButton;
    ElidedLabel *fileLabel;
    QTableView *recordView;
    QLabel *summaryLabel;
    QCheckBox *uncheckedOnlyBox;
    // "3 行はリレー番号ではありません　2 デバイスは PLC の最後のリレー 59915 より後です",
    // hidden while every row names a relay of the PLC.
    QPushButton *skippedRowsButton;
    QPushButton *saveChecklistButton;
    QPushButton *exportSheetButton;
    QPushButton *newCheckButton;
    ElidedLabel *checkLabel;
    QTableView *checklistView;
    QLabel *rhythmLabel;
    // The latest notice of the monitor or the checklist, with its time, on one line (whole in
    // its tooltip); hidden until one is given.
    ElidedLabel *noticeLabel;
    // The guided check: the awaited device in large type and what it waits for.
    QPushButton *nextCheckButton;
    ElidedLabel *guideDeviceLabel;
    QLabel *guideAwaitingLabel;
    QAction *guideAction;
    QAction *excludeAction;
    QAction *failAction;
    QAction *holdAction;
    QAction *unmarkAction;
    QAction *dismissSuspectAction;
    QAction *printAction;
    QPushButton *addToChartButton;
    QPushButton *clearChartButton;
    TimingChart *chart;

private:
    QWidget *buildRecordPane();
    QWidget *buildChecklistPane();
    QWidget *buildChartPane(TimingChart::Clock clock);
    QLayout *buildGuideBar();
    void showGuide();
    void buildChecklistActions();
    void wire();
    // Asks for a file name (confirming an overwrite), proposing one of this kind for the
    // machine and today, with the extension when none was typed; empty when the user
    // cancelled.
    QString chooseFile(const QString &kind, const QString &filter, const QString &extension);
    std::vector<TimingChart::Lane> selectedLanes() const;
    void showChecklistCounts(Checklist::Summary summary);
    // The 確認者, asked once and kept in the settings; empty when the user cancelled.
    QString inspector();
    // A line typed, trimmed, of at most the characters given; nothing when cancelled or too
    // long (which is said).
    std::optional<QString> askBounded(const QString &prompt, const QString &initial, qsizetype most);
    // Asks what the check is of, or the names of the witness and the approver; whether the
    // answers were all given.
    bool askHeader(bool identity, bool names);
    CheckState sheetState();
    // Before a sheet: what the check is of, once, and the names by the boxes.
    bool readyForSheet();
    void showCheck();
    void offerKeptCheck(const KeptCheck &check);

    HistoryRecorder &recorder_;
    Dialogs &dialogs_;
    SettingsLocation settings_;
    PrintPreview printPreview_;
    std::unique_ptr<QThread> sheetThread_;
};

// The name an export proposes, without its extension: the machine (the I/O list's name),
// what the file holds and the day, in the list's folder ("ラインA_チェックシート_2026-12-18");
// kind and day alone for a list never saved.
QString proposedFileName(const QString &listFile, const QString &kind, QDate day);

} // namespace orvanel
