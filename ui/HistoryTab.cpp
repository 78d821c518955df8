/*
 * Lays out a tab with the record of changes, the checklist and a timing chart, and turns its
 * buttons, keys and context menu into calls on the HistoryRecorder it was given. The record,
 * checklist, guide and traces come from that recorder; the tab keeps the controls and refreshes
 * its labels when the recorder's parts signal a change. wire() ties both directions together, so
 * it runs after the controls and actions exist. Marks and dismissals first collect a name and a
 * note, files go through chooseFile(), and a check sheet is written on a worker thread from a copy
 * of the check.
 */
#include "ui/HistoryTab.h"

#include "comments/CommentFile.h"
#include "core/Dialogs.h"
#include "core/Errors.h"
#include "core/GuardedSignals.h"
#include "core/IniFile.h"
#include "core/WholeFile.h"
#include "history/CheckJournal.h"
#include "history/CheckSheet.h"
#include "history/PdfSheet.h"
#include "ui/Colours.h"
#include "ui/ControlBuilders.h"
#include "ui/ElidedLabel.h"
#include "ui/TextControls.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace orvanel {

namespace {

constexpr char16_t kCsvFilter[] = u"CSVファイル (*.csv)|*.csv";
// Each filter is a list of name and pattern pairs, all separated by bars; this one offers two
// formats.
constexpr char16_t kSheetFilter[] = u"Excel ブック (*.xlsx)|*.xlsx|PDF (*.pdf)|*.pdf";
constexpr char16_t kSettingsSection[] = u"Check";
constexpr char16_t kInspectorKey[] = u"Inspector";
constexpr int kRowHeight = 22;
// Of a comment, what a question about its device shows.
constexpr qsizetype kNamedCommentCharacters = 40;
// The splitters' shares are given in this unit; what counts is their ratio.
constexpr int kSplitUnit = 100;

// The checklist's columns as they stand: a device's state, mark and note next to its
// number, in sight at any width; what the wiring is suspected of after its comment. The
// model, its CSV and the sheet keep their own order.
constexpr Checklist::Column kChecklistOrder[] = { Checklist::DeviceColumn, Checklist::CheckedColumn,
    Checklist::MarkColumn, Checklist::NoteColumn, Checklist::CommentColumn, Checklist::SuspectColumn,
    Checklist::FirstOnColumn, Checklist::FirstOffColumn, Checklist::EdgesColumn, Checklist::MarkedByColumn,
    Checklist::MarkedAtColumn };

// A label whose sentence wraps at the pane's width instead of running past it.
QLabel *wrappingLabel(const QString &text = {})
{
    QLabel *label = plainLabel(text);
    label->setWordWrap(true);
    return label;
}

// The preview asks for its pages again whenever it has to lay them out anew, so paint must be
// repeatable. Capturing it by reference holds because exec() does not return before the dialog is
// closed.
void showPreview(QWidget *parent, QPrinter &printer, const std::function<void(QPrinter &)> &paint)
{
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("チェックシートの印刷"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&](QPrinter *pages) { paint(*pages); });
    preview.exec();
}

// The widths go to the model's columns from 0 on: { 170, 60, 60 } sizes columns 0 to 2 and leaves
// the others at the default. The model is set first because the header has no sections to size
// without it. The view does not take ownership of the model.
QTableView *makeTable(QAbstractItemModel *model, std::initializer_list<int> widths)
{
    auto *view = new QTableView;
    view->setModel(model);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    int column = 0;
    for (const int width : widths)
        view->horizontalHeader()->resizeSection(column++, width);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    return view;
}

// The devices a mark is asked for, as its question names them: the first with its
// comment (cut after kNamedCommentCharacters), and how many more.
QString markedDevicesText(const Checklist &checklist, const std::vector<int> &rows)
{
    // The rows must not be empty; markSelected() returns before this when nothing is selected.
    // simplified() folds line breaks and runs of blanks into single spaces, so that a comment of
    // several lines stays on one line of the question.
    QString comment = checklist.commentAtRow(rows.front()).simplified();
    if (comment.size() > kNamedCommentCharacters)
        comment = comment.left(kNamedCommentCharacters) + u'…';
    QString text = relayText(checklist.relayAtRow(rows.front()));
    if (!comment.isEmpty())
        text += QStringLiteral(" %1").arg(comment);
    // With three rows selected the first is named and the text ends in "ほか 2 デバイス".
    if (rows.size() > 1)
        text += QStringLiteral(" ほか %1 デバイス").arg(rows.size() - 1);
    return text;
}

std::vector<int> selectedRows(const QTableView *view)
{
    std::vector<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model gives the rows in no promised order. Sorted, they follow the table from
    // top to bottom, so the first one, which a mark's question names, is the topmost.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// Gives a name without extension; chooseFile() appends it. With a list, the file is proposed in
// the list's own folder, and only the last suffix of the list's name is dropped: "line.v2.csv"
// with the kind "記録" gives "line.v2_記録_" and the day. Without a list there is neither folder nor
// base name, just the kind and the day.
QString proposedFileName(const QString &listFile, const QString &kind, QDate day)
{
    const QString date = day.toString(Qt::ISODate);
    if (listFile.isEmpty())
        return QStringLiteral("%1_%2").arg(kind, date);
    const QFileInfo list(listFile);
    return list.dir().filePath(QStringLiteral("%1_%2_%3").arg(list.completeBaseName(), kind, date));
}

// Keeps references to the recorder and the dialogs, so both must outlive the tab. The order of the
// steps matters: the actions need checklistView as their owner, wire() needs controls and actions,
// and the three show calls at the end fill in the present state, since the signals tell only of
// later changes.
HistoryTab::HistoryTab(HistoryRecorder &recorder, Dialogs &dialogs, SettingsLocation settings,
    TimingChart::Clock clock, QWidget *parent)
    : QWidget(parent)
    , recorder_(recorder)
    , dialogs_(dialogs)
    , settings_(std::move(settings))
    , printPreview_([this](QPrinter &printer, const std::function<void(QPrinter &)> &paint) {
        // printSheet() reaches the preview through this member and not directly, so the way pages
        // are shown can be replaced without touching how they are made.
        showPreview(this, printer, paint);
    })
{
    auto *tables = new QSplitter(Qt::Horizontal);
    tables->addWidget(buildRecordPane());
    tables->addWidget(buildChecklistPane());
    // The check has the larger share: at a laptop's width its device, state, mark, note,
    // comment and suspicion are all in sight.
    tables->setSizes({ 4 * kSplitUnit, 5 * kSplitUnit });
    // setSizes() gives the first split, 400 to 500; the stretch factors keep sharing out added or
    // lost width at 4 to 5 when the window is resized.
    tables->setStretchFactor(0, 4);
    tables->setStretchFactor(1, 5);
    auto *parts = new QSplitter(Qt::Vertical);
    parts->addWidget(tables);
    parts->addWidget(buildChartPane(std::move(clock)));
    parts->setStretchFactor(0, 3);
    parts->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(parts);
    buildChecklistActions();
    wire();
    showChecklistCounts(recorder_.checklist().summary());
    showCheck();
    showGuide();
}

HistoryTab::~HistoryTab()
{
    // Destroying a QThread that still runs ends the program, so the destructor blocks until a
    // sheet being written is done.
    waitForSheet();
}

QWidget *HistoryTab::buildRecordPane()
{
    filterEdit = new QLineEdit;
    filterEdit->setPlaceholderText(QStringLiteral("デバイスまたはコメントで絞り込み"));
    filterEdit->setClearButtonEnabled(true);
    saveRecordButton = new QPushButton(QStringLiteral("記録を保存"));
    clearButton = new QPushButton(QStringLiteral("表示を消去"));
    logButton = new QPushButton(QStringLiteral("ログ"));
    fileLabel = new ElidedLabel(Qt::ElideMiddle);
    recordView = makeTable(&recorder_.record(), { 170, 60, 60 });

    auto *bar = new QHBoxLayout;
    bar->addWidget(plainLabel(QStringLiteral("絞り込み")));
    bar->addWidget(filterEdit, 1);
    bar->addWidget(saveRecordButton);
    bar->addWidget(clearButton);
    bar->addWidget(logButton);
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(recordView, 1);
    layout->addWidget(fileLabel);
    return pane;
}

QWidget *HistoryTab::buildChecklistPane()
{
    summaryLabel = wrappingLabel();
    QFont bold = summaryLabel->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    summaryLabel->setFont(bold);
    uncheckedOnlyBox = new QCheckBox(QStringLiteral("未確認のみ"));
    saveChecklistButton = new QPushButton(QStringLiteral("チェックリストを保存"));
    exportSheetButton = new QPushButton(QStringLiteral("チェックシートを出力…"));
    newCheckButton = new QPushButton(QStringLiteral("新しいチェックを開始"));
    checkLabel = new ElidedLabel(Qt::ElideMiddle);
    // The widths are listed by the model's column numbers, not by the order on screen, which the
    // loop below sets.
    checklistView = makeTable(&recorder_.checklist(), { 60, 150, 170, 170, 60, 50, 50, 120, 80, 170, 260 });
    QHeaderView *header = checklistView->horizontalHeader();
    // Places the columns from left to right. Each move shifts the columns in between, so the
    // present position of the wanted column is looked up afresh every time. After the pass for
    // position 2, positions 0 to 2 are final, as later moves only take columns from further right.
    // Every column that should have a set place must be in kChecklistOrder.
    for (int visual = 0; visual < int(std::size(kChecklistOrder)); ++visual)
        header->moveSection(header->visualIndex(kChecklistOrder[visual]), visual);
    checklistView->setContextMenuPolicy(Qt::CustomContextMenu);
    skippedRowsButton = new QPushButton;
    skippedRowsButton->setFlat(true);
    // It reads as a link: a click shows the rows.
    QFont link = skippedRowsButton->font();
    link.setUnderline(true);
    skippedRowsButton->setFont(link);
    QPalette linkColour = skippedRowsButton->palette();
    linkColour.setColor(QPalette::ButtonText, linkColour.color(QPalette::Link));
    skippedRowsButton->setPalette(linkColour);
    skippedRowsButton->setCursor(Qt::PointingHandCursor);
    // Stays hidden until showChecklistCounts() finds skipped rows.
    skippedRowsButton->hide();
    rhythmLabel = wrappingLabel(QStringLiteral("読み出し周期: 未計測"));
    rhythmLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noticeLabel = new ElidedLabel(Qt::ElideRight);
    // Takes no room until showNotice() has something to say.
    noticeLabel->hide();

    // The count and the check's line have the pane's whole width; the buttons go below.
    auto *bar = new QHBoxLayout;
    bar->addWidget(uncheckedOnlyBox);
    bar->addStretch(1);
    bar->addWidget(saveChecklistButton);
    auto *sheetBar = new QHBoxLayout;
    sheetBar->addStretch(1);
    sheetBar->addWidget(exportSheetButton);
    sheetBar->addWidget(newCheckButton);
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(summaryLabel);
    layout->addLayout(bar);
    layout->addLayout(buildGuideBar());
    layout->addWidget(skippedRowsButton, 0, Qt::AlignLeft);
    layout->addWidget(checklistView, 1);
    layout->addWidget(checkLabel);
    layout->addLayout(sheetBar);
    layout->addWidget(rhythmLabel);
    layout->addWidget(noticeLabel);
    return pane;
}

QLayout *HistoryTab::buildGuideBar()
{
    nextCheckButton = new QPushButton(QStringLiteral("次の確認"));
    nextCheckButton->setMinimumHeight(48);
    guideDeviceLabel = new ElidedLabel(Qt::ElideRight);
    QFont large = guideDeviceLabel->font();
    large.setBold(true);
    large.setPixelSize(32);
    guideDeviceLabel->setFont(large);
    guideAwaitingLabel = wrappingLabel();
    large.setPixelSize(24);
    guideAwaitingLabel->setFont(large);
    auto *texts = new QVBoxLayout;
    texts->addWidget(guideDeviceLabel);
    texts->addWidget(guideAwaitingLabel);
    auto *bar = new QHBoxLayout;
    // Top alignment keeps the button in place when the text beside it wraps and the bar grows
    // taller.
    bar->addWidget(nextCheckButton, 0, Qt::AlignTop);
    bar->addLayout(texts, 1);
    return bar;
}

QWidget *HistoryTab::buildChartPane(TimingChart::Clock clock)
{
    addToChartButton = new QPushButton(QStringLiteral("選択をチャートに追加"));
    clearChartButton = new QPushButton(QStringLiteral("チャートを空にする"));
    chart = new TimingChart(recorder_.traces(), std::move(clock));
    auto *hint = wrappingLabel(
        QStringLiteral("ホイールで拡大・縮小、ドラッグで移動、ダブルクリックで現在へ（最大 %1 デバイス）")
            .arg(TimingChart::kMaxLanes));
    auto *bar = new QHBoxLayout;
    bar->addWidget(addToChartButton);
    bar->addWidget(clearChartButton);
    bar->addWidget(hint, 1);
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(chart, 1);
    return pane;
}

// The marks act on the checklist's selection, from its context menu or by their keys while
// it has the focus; printing works anywhere on the tab.
void HistoryTab::buildChecklistActions()
{
    // The action must be added to its owner for the shortcut to work at all, and the context
    // limits it to the owner and its children. Without that limit the bare letters X, N, H, G and
    // D would be taken from someone typing in the filter field. The owner is also the parent that
    // deletes the action.
    const auto action = [this](const QString &text, const QKeySequence &keys, QWidget *owner) {
        auto *made = new QAction(text, owner);
        made->setShortcut(keys);
        made->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        owner->addAction(made);
        return made;
    };
    excludeAction = action(QStringLiteral("対象外"), Qt::Key_X, checklistView);
    failAction = action(QStringLiteral("NG…"), Qt::Key_N, checklistView);
    holdAction = action(QStringLiteral("保留…"), Qt::Key_H, checklistView);
    unmarkAction = action(QStringLiteral("取消"), Qt::Key_Delete, checklistView);
    guideAction = action(QStringLiteral("このデバイスを確認"), Qt::Key_G, checklistView);
    dismissSuspectAction = action(QStringLiteral("疑いを取り消す"), Qt::Key_D, checklistView);
    printAction = action(QStringLiteral("印刷…"), QKeySequence::Print, this);
}

// The signals of the tab's own controls run through connectGuarded(), so an exception such as the
// FileCreateError from exportSheet() becomes an error report instead of reaching the event loop.
// The plain connections carry news from the recorder's parts to the labels and the chart. Most
// handlers here take no arguments, which connectGuarded() allows whatever the signal sends.
void HistoryTab::wire()
{
    connectGuarded(dialogs_, filterEdit, &QLineEdit::textChanged, this, [this] { filterChanged(); });
    connectGuarded(dialogs_, saveRecordButton, &QPushButton::clicked, this, [this] { saveRecord(); });
    connectGuarded(dialogs_, clearButton, &QPushButton::clicked, this, [this] { clearRecord(); });
    connectGuarded(dialogs_, uncheckedOnlyBox, &QCheckBox::toggled, this, [this] { uncheckedOnlyToggled(); });
    connectGuarded(dialogs_, saveChecklistButton, &QPushButton::clicked, this, [this] { saveChecklist(); });
    connectGuarded(dialogs_, exportSheetButton, &QPushButton::clicked, this, [this] { exportSheet(); });
    connectGuarded(dialogs_, newCheckButton, &QPushButton::clicked, this, [this] { startNewCheck(); });
    const std::pair<QAction *, MarkKind> marks[] { { excludeAction, MarkKind::Excluded },
        { failAction, MarkKind::Failed }, { holdAction, MarkKind::OnHold },
        { unmarkAction, MarkKind::None } };
    // The kind is copied into each handler, because the marks array is gone by the time an action
    // is triggered.
    for (const auto &mark : marks)
        connectGuarded(dialogs_, mark.first, &QAction::triggered, this,
            [this, kind = mark.second] { markSelected(kind); });
    connectGuarded(
        dialogs_, dismissSuspectAction, &QAction::triggered, this, [this] { dismissSelectedSuspects(); });
    connectGuarded(dialogs_, printAction, &QAction::triggered, this, [this] { printSheet(); });
    connectGuarded(dialogs_, nextCheckButton, &QPushButton::clicked, this, [this] { nextCheck(); });
    connectGuarded(dialogs_, guideAction, &QAction::triggered, this, [this] { guideSelected(); });
    connect(&recorder_.guide(), &GuidedCheck::stepChanged, this, [this] { showGuide(); });
    connectGuarded(
        dialogs_, checklistView, &QTableView::customContextMenuRequested, this, [this](const QPoint &where) {
            // The menu lives on the stack for as long as exec() runs. The shared actions belong to
            // their widgets and survive it; the entries made from a text belong to the menu and go
            // with it.
            QMenu menu;
            menu.addActions({ excludeAction, failAction, holdAction, unmarkAction });
            menu.addSeparator();
            menu.addAction(guideAction);
            menu.addAction(dismissSuspectAction);
            menu.addSeparator();
            // Entries made here are connected by the menu itself, so each brings its own
            // runGuarded(). The shared actions are already guarded through their triggered signal.
            menu.addAction(QStringLiteral("確認者を変更…"), this,
                [this] { runGuarded(dialogs_, [this] { changeInspector(); }); });
            menu.addAction(QStringLiteral("チェックの情報を変更…"), this,
                [this] { runGuarded(dialogs_, [this] { askHeader(true, true); }); });
            menu.addSeparator();
            menu.addAction(QStringLiteral("チェックシートを出力…"), this,
                [this] { runGuarded(dialogs_, [this] { exportSheet(); }); });
            menu.addAction(printAction);
            menu.addAction(QStringLiteral("新しいチェックを開始…"), this,
                [this] { runGuarded(dialogs_, [this] { startNewCheck(); }); });
            // A scrolling view reports the position in its viewport's coordinates, not its own;
            // mapping from the view would shift the menu by the height of the header.
            menu.exec(checklistView->viewport()->mapToGlobal(where));
        });
    connectGuarded(
        dialogs_, addToChartButton, &QPushButton::clicked, this, [this] { addSelectionToChart(); });
    connectGuarded(
        dialogs_, clearChartButton, &QPushButton::clicked, this, [this] { chart->removeAllLanes(); });
    // A double click selects its row first, so it charts that row without a separate step.
    for (QTableView *view : { recordView, checklistView })
        connectGuarded(dialogs_, view, &QTableView::doubleClicked, this, [this] { addSelectionToChart(); });
    connectGuarded(dialogs_, skippedRowsButton, &QPushButton::clicked, this, [this] { showSkippedRows(); });
    connect(&recorder_.checklist(), &Checklist::summaryChanged, this,
        [this](Checklist::Summary summary) { showChecklistCounts(summary); });

    connect(&recorder_.checklist(), &Checklist::checkOpened, this, [this] { showCheck(); });
    connectGuarded(dialogs_, &recorder_.checklist(), &Checklist::keptCheckFound, this,
        [this](const KeptCheck &check) { offerKeptCheck(check); });
    // The label has a single line, so it gets the message up to the first line break, while the
    // box shows all of it. A failure of the record file, connected below, is told in the label
    // alone and interrupts nobody.
    connect(&recorder_.checklist(), &Checklist::storeFailed, this, [this](const QString &message) {
        showFileState(message.section(u'\n', 0, 0));
        dialogs_.showInformation(message);
    });
    connect(&recorder_, &HistoryRecorder::fileChanged, this,
        [this](const QString &fileName) { showFileState(QStringLiteral("記録ファイル: %1").arg(fileName)); });
    connect(&recorder_, &HistoryRecorder::fileFailed, this,
        [this](const QString &message) { showFileState(message.section(u'\n', 0, 0)); });
    connect(&recorder_, &HistoryRecorder::rhythmMeasured, this, &HistoryTab::showRhythm);
    connect(&recorder_, &HistoryRecorder::noticed, this, &HistoryTab::showNotice);
    // Repaints only when the chart can be seen and has lanes, so that recording cycles cost
    // nothing otherwise. The chart is the context object, which ends the connection when the chart
    // is deleted.
    connect(&recorder_, &HistoryRecorder::cycleRecorded, chart, [this] {
        if (chart->isVisible() && !chart->lanes().empty())
            chart->update();
    });
}

// The counts come with the signal, but the skipped rows are read from the checklist itself, so
// both are brought up to date together. The link to the rows disappears when none were skipped.
void HistoryTab::showChecklistCounts(Checklist::Summary summary)
{
    summaryLabel->setText(checkSummaryText(summary));
    const Checklist &checklist = recorder_.checklist();
    skippedRowsButton->setText(skippedRowsText(checklist.skippedRows(), checklist.lastRelay()));
    skippedRowsButton->setVisible(!checklist.skippedRows().empty());
}

void HistoryTab::showSkippedRows()
{
    const Checklist &checklist = recorder_.checklist();
    dialogs_.showInformation(skippedRowsList(checklist.skippedRows(), checklist.lastRelay()));
}

void HistoryTab::filterChanged()
{
    recorder_.record().setFilter(filterEdit->text());
}

void HistoryTab::showFileState(const QString &text)
{
    fileLabel->setFullText(text);
}

// A period the machine's pulses may slip through shows red.
void HistoryTab::showRhythm(qint64 period, qint64 surePulse)
{
    rhythmLabel->setText(
        QStringLiteral("読み出し周期 %1 ms　確実に捉えるパルス幅 %2 ms 以上").arg(period).arg(surePulse));
    // The colour is set both ways on each measurement, so the label returns to normal once reading
    // is fast again. A period of exactly kSlowPeriodMs still counts as normal.
    setTextColour(
        rhythmLabel, period > ReadRhythm::kSlowPeriodMs ? kRed : palette().color(QPalette::WindowText));
}

// What the box said stays in the tab, such as the listed devices that are not read.
void HistoryTab::showNotice(const QString &notice)
{
    // The label shows one line, so line breaks in the notice are folded into spaces. The time in
    // front tells when it came, as the notice stays until the next one replaces it.
    noticeLabel->setFullText(QStringLiteral("%1 %2").arg(
        QTime::currentTime().toString(QStringLiteral("HH:mm")), notice.simplified()));
    noticeLabel->show();
}

// Returns an empty string when the user cancels the file dialog or refuses to overwrite; callers
// then write nothing. The kind goes into the proposed name, and the extension must include its
// dot.
QString HistoryTab::chooseFile(const QString &kind, const QString &filter, const QString &extension)
{
    const QString chosen = dialogs_.chooseSaveFile(
        proposedFileName(recorder_.checklist().state().listFile, kind, QDate::currentDate()) + extension,
        filter);
    if (chosen.isEmpty())
        return {};
    // Only a name without any dot gets the extension: "check" becomes "check.csv", while
    // "check.txt" stays as typed. This comes before the test for an existing file, so that the
    // question is about the file that will really be written.
    QString fileName = QFileInfo(chosen).fileName().contains(u'.') ? chosen : chosen + extension;
    if (commentFileExists(fileName) && !dialogs_.askYesNo(QString::fromUtf16(kOverwriteQuestion)))
        return {};
    return fileName;
}

void HistoryTab::saveRecord()
{
    const QString fileName
        = chooseFile(QStringLiteral("記録"), QString::fromUtf16(kCsvFilter), QStringLiteral(".csv"));
    if (!fileName.isEmpty())
        writeWholeFile(fileName, recorder_.record().csv());
}

void HistoryTab::saveChecklist()
{
    const QString fileName = chooseFile(
        QStringLiteral("チェックリスト"), QString::fromUtf16(kCsvFilter), QStringLiteral(".csv"));
    if (!fileName.isEmpty())
        writeWholeFile(fileName, recorder_.checklist().csv());
}

// Gives the name that goes with a mark or dismissal, asking only when the settings hold none, and
// stores the answer so that the next mark need not ask. An empty result means the user cancelled,
// left it blank or typed too much; callers must then stop, since a mark has to say who made it.
QString HistoryTab::inspector()
{
    IniFile settings(settings_.path());
    QString name
        = settings.readString(QString::fromUtf16(kSettingsSection), QString::fromUtf16(kInspectorKey), {});
    if (name.trimmed().isEmpty()) {
        name = askBounded(
            QStringLiteral("確認者の名前を入力してください。"), QString(), DeviceMark::kMaxNameCharacters)
                   .value_or(QString());
        if (name.isEmpty())
            return {};
        settings.writeString(QString::fromUtf16(kSettingsSection), QString::fromUtf16(kInspectorKey), name);
    }
    // Done on every call, not just after asking, so that a check opened since the name was stored
    // gets it too.
    recorder_.checklist().setInspector(name);
    return name;
}

void HistoryTab::changeInspector()
{
    IniFile settings(settings_.path());
    const QString old
        = settings.readString(QString::fromUtf16(kSettingsSection), QString::fromUtf16(kInspectorKey), {});
    const QString name
        = askBounded(QStringLiteral("確認者の名前を入力してください。"), old, DeviceMark::kMaxNameCharacters)
              .value_or(QString());
    // Cancelling, an overlong name and a blank one all arrive here as an empty string, and each
    // leaves the old name in force.
    if (name.isEmpty())
        return;
    settings.writeString(QString::fromUtf16(kSettingsSection), QString::fromUtf16(kInspectorKey), name);
    recorder_.checklist().setInspector(name);
}

// Asks for one text and trims it before measuring, so blanks at the ends do not count. No value
// means cancelled or too long; an empty string is a real answer, and the caller decides whether it
// will do. With a limit of 10, ten characters pass, and twelve bring the error that names both
// numbers.
std::optional<QString> HistoryTab::askBounded(const QString &prompt, const QString &initial, qsizetype most)
{
    std::optional<QString> typed = dialogs_.askText(prompt, initial);
    if (!typed)
        return std::nullopt;
    *typed = typed->trimmed();
    if (typed->size() > most) {
        dialogs_.showError(
            QStringLiteral("%1 文字までにしてください（%2 文字ありました）。").arg(most).arg(typed->size()));
        return std::nullopt;
    }
    return typed;
}

bool HistoryTab::askHeader(bool identity, bool names)
{
    // The prompts run in the same order as header.texts(), the texts of the check's identity first
    // and the two names last. Adding or moving a field means changing both, and kIdentity with
    // them.
    static const QString prompts[] { QStringLiteral("工事名または機械名"), QStringLiteral("客先"),
        QStringLiteral("I/Oリストの図面番号"), QStringLiteral("I/Oリストの改訂"),
        QStringLiteral("PLCのアドレス（例: 192.168.0.10）"), QStringLiteral("立会者の名前（なければ空欄）"),
        QStringLiteral("承認者の名前（なければ空欄）") };
    constexpr std::size_t kIdentity = 5;
    // Works on a copy. The answers are written through the pointers from texts() into this copy,
    // and setHeader() hands it over only after the last question, so cancelling halfway leaves the
    // check's header as it was.
    CheckHeader header = recorder_.checklist().state().header;
    const std::array<QString *, 7> texts = header.texts();
    // (true, false) asks texts 0 to 4, (false, true) asks 5 and 6, and (true, true) asks all
    // seven.
    for (std::size_t text = identity ? 0 : kIdentity; text < (names ? texts.size() : kIdentity); ++text) {
        const std::optional<QString> typed
            = askBounded(QStringLiteral("チェックの情報: %1").arg(prompts[text]), *texts[text],
                text < kIdentity ? CheckHeader::kMaxHeaderCharacters : DeviceMark::kMaxNameCharacters);
        if (!typed)
            return false;
        *texts[text] = *typed;
    }
    recorder_.checklist().setHeader(header);
    return true;
}

// The identity is asked for only while the header lacks it, but the names of witness and approver
// come up before every sheet, with the last answers filled in. Cancelling the first round skips
// the second, and either one cancelled means no sheet.
bool HistoryTab::readyForSheet()
{
    return (recorder_.checklist().state().header.identified() || askHeader(true, false))
        && askHeader(false, true);
}

// Every question comes before the change: the name first, then a note for NG and on-hold marks.
// Giving up at any of them leaves the selected devices unmarked. Excluding a device or taking back
// its mark needs no note, but still needs a name.
void HistoryTab::markSelected(MarkKind kind)
{
    const std::vector<int> rows = selectedRows(checklistView);
    if (rows.empty())
        return;
    const QString who = inspector();
    if (who.isEmpty())
        return;
    QString note;
    if (kind == MarkKind::Failed || kind == MarkKind::OnHold) {
        const QString devices = markedDevicesText(recorder_.checklist(), rows);
        const QString prompt = kind == MarkKind::Failed
            ? QStringLiteral("%1 の NG の内容（例: 配線逆、センサ不良）").arg(devices)
            : QStringLiteral("%1 を保留にする理由").arg(devices);
        const std::optional<QString> typed = askBounded(prompt, QString(), DeviceMark::kMaxNoteCharacters);
        // Only a cancelled or overlong answer stops the mark; an empty note is accepted.
        if (!typed)
            return;
        note = *typed;
    }
    recorder_.checklist().mark(rows, kind, note, who);
}

// One suspect of the selected devices is dismissed, or every one of its kind, with why: a
// dismissal says who made it and when, as a mark does.
void HistoryTab::dismissSelectedSuspects()
{
    Checklist &checklist = recorder_.checklist();
    const std::vector<DismissalChoice> choices = checklist.dismissalChoices(selectedRows(checklistView));
    // Nothing selected, or nothing to dismiss among the selected devices, ends here without a
    // question.
    if (choices.empty())
        return;
    QStringList texts;
    for (const DismissalChoice &choice : choices)
        texts << choice.text;
    const std::optional<int> chosen = dialogs_.askChoice(QStringLiteral("取り消す疑い"), texts);
    // The answer is an index into texts, which has one entry per choice in the same order. It is
    // checked against the range before it is used on choices.
    if (!chosen || *chosen < 0 || std::size_t(*chosen) >= choices.size())
        return;
    // Bounded as a mark's note: it goes into every suspect dismissed, and onto the sheet.
    const QString note
        = askBounded(QStringLiteral("疑いを取り消す理由（例: シリンダの動作による正常な変化）"), QString(),
            DeviceMark::kMaxNoteCharacters)
              .value_or(QString())
              .trimmed();
    // Unlike a mark's note, the reason is required: a blank answer stops the dismissal just as
    // cancelling does.
    if (note.isEmpty())
        return;
    const QString who = inspector();
    if (!who.isEmpty())
        checklist.dismissSuspects(choices[std::size_t(*chosen)].suspects, note, who);
}

// The check as the sheet shows it: with the 確認者 of the settings when the check names none.
CheckState HistoryTab::sheetState()
{
    // A copy, so the name filled in below appears on the sheet without changing the check itself.
    CheckState state = recorder_.checklist().state();
    if (state.inspector.isEmpty())
        state.inspector
            = IniFile(settings_.path())
                  .readString(QString::fromUtf16(kSettingsSection), QString::fromUtf16(kInspectorKey), {});
    return state;
}

// Gathers everything that needs the user first, then writes the file on a worker thread so that
// the window stays usable. The result comes back through the thread's finished signal.
void HistoryTab::exportSheet()
{
    // One sheet at a time: a second request is turned away rather than made to wait, which would
    // freeze the window.
    if (sheetThread_ && sheetThread_->isRunning()) {
        dialogs_.showInformation(
            QStringLiteral("チェックシートを書いています。終わってからもう一度どうぞ。"));
        return;
    }
    if (!readyForSheet())
        return;
    const QString fileName = chooseFile(
        QStringLiteral("チェックシート"), QString::fromUtf16(kSheetFilter), QStringLiteral(".xlsx"));
    if (fileName.isEmpty())
        return;
    // The file's extension chooses the format, so a name such as "sheet.csv" is refused here.
    // Thrown on this thread, the error reaches the guard around the handler; nothing has been
    // started yet.
    if (!sheetFormatOf(fileName))
        throw FileCreateError(
            QStringLiteral("ファイル \"%1\" を作成できません。 拡張子は .xlsx か .pdf にしてください。")
                .arg(fileName));
    // The reset below destroys the previous thread object, which must have finished by then.
    waitForSheet();
    // Shared by the worker, which writes them, and the finished handler, which reads them. They
    // need no lock because the handler runs only after the worker has ended.
    auto failure = std::make_shared<QString>();
    auto fingerprint = std::make_shared<QString>();
    // sheetState() is evaluated here, before the thread exists, so the worker has its own copy of
    // the check and never touches the live checklist while the user goes on marking.
    sheetThread_.reset(QThread::create([state = sheetState(), fileName, failure, fingerprint] {
        // No guard surrounds the worker, so an AppError is caught here and carried over as text
        // for the finished handler to show.
        try {
            writeCheckSheet(fileName, state);
            *fingerprint = checkFingerprint(state);
        } catch (const AppError &error) {
            *failure = error.message();
        }
    }));
    // With the tab as context the handler runs on the tab's thread, where labels and dialogs may
    // be used, and it is dropped if the tab is gone. It is connected before start() so that even a
    // very quick finish is noticed.
    connect(sheetThread_.get(), &QThread::finished, this, [this, fileName, failure, fingerprint] {
        // An empty failure text is the sign of success; only then is the fingerprint recorded.
        if (!failure->isEmpty()) {
            dialogs_.showError(*failure);
            return;
        }
        // The next sheet tells the list's changes since this one.
        recorder_.checklist().noteSheetMade(*fingerprint);
        showFileState(QStringLiteral("チェックシート: %1").arg(fileName));
    });
    showFileState(QStringLiteral("チェックシートを書いています: %1").arg(fileName));
    sheetThread_->start();
}

// Returns at once when no sheet was ever begun or the last one is done; otherwise it blocks the
// calling thread.
void HistoryTab::waitForSheet()
{
    if (sheetThread_)
        sheetThread_->wait();
}

void HistoryTab::printSheet()
{
    if (!readyForSheet())
        return;
    const CheckState state = sheetState();
    // The sheet is built once, with one time stamp, and every repaint of the preview draws this
    // same sheet, so what is printed is what was shown. The layout is set on the printer before
    // the preview opens, because the preview lays its pages out by it.
    const CheckSheet sheet = checkSheet(state, QDateTime::currentMSecsSinceEpoch());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(sheetPageLayout());
    printer.setDocName(QStringLiteral("I/Oチェックシート %1").arg(sheet.reportNumber));
    printPreview_(printer, [&sheet](QPrinter &pages) { paintCheckSheet(pages, sheet); });
}

void HistoryTab::startNewCheck()
{
    if (!dialogs_.askYesNo(QStringLiteral("新しいチェックを開始しますか？\r"
                                          "今のチェックは保存されたまま残り、読むことができます。")))
        return;
    recorder_.checklist().startNewCheck();
}

// The list opened elsewhere (a copy on a stick) has no check of its own, but its devices
// are those of a kept one: continuing that one is offered, and a new one is never begun
// without a word.
void HistoryTab::offerKeptCheck(const KeptCheck &check)
{
    QStringList lines { QStringLiteral("このI/Oリストと同じデバイスのチェックが残っています。") };
    const std::pair<QString, QString> facts[] { { QStringLiteral("工事・機械"), check.header.project },
        { QStringLiteral("客先"), check.header.customer },
        { QStringLiteral("図面番号"), check.header.drawing },
        { QStringLiteral("改訂"), check.header.revision },
        { QStringLiteral("I/Oリスト"), QDir::toNativeSeparators(check.listFile) },
        { QStringLiteral("開始"), historyTimeText(check.started).left(16) },
        { QStringLiteral("最終変更"), historyTimeText(check.lastChange).left(16) },
        { QStringLiteral("集計"), checkSummaryText(check.summary) } };
    // Facts the kept check does not have are left out, so the question has no labels without a
    // value.
    for (const auto &[label, value] : facts)
        if (!value.isEmpty())
            lines << QStringLiteral("%1: %2").arg(label, value);
    lines << QStringLiteral("このチェックを続けますか？\r（いいえ: このリストで新しいチェックを開始します）");
    // Only a yes acts here; after a no the checklist is left as it stands.
    if (dialogs_.askYesNo(lines.join(u'\r')))
        recorder_.checklist().continueKeptCheck(check);
}

// Runs at construction and whenever the checklist reports an opened check. A table that was never
// saved has no file name, so a fixed text takes its place.
void HistoryTab::showCheck()
{
    const CheckState &state = recorder_.checklist().state();
    const QString list = state.listFile.isEmpty() ? QStringLiteral("保存されていない表")
                                                  : QFileInfo(state.listFile).fileName();
    checkLabel->setFullText(
        QStringLiteral("チェック: %1（開始 %2）").arg(list, historyTimeText(state.started).left(16)));
}

void HistoryTab::nextCheck()
{
    // Nothing is shown from here: the guide's stepChanged signal brings the new step to
    // showGuide().
    recorder_.guide().next();
}

void HistoryTab::guideSelected()
{
    const std::vector<int> rows = selectedRows(checklistView);
    // Guiding needs exactly one device. With none or several selected, the first test fails,
    // pick() is not called and no message appears; the message is for a single device that the
    // guide turns down.
    if (rows.size() == 1 && !recorder_.guide().pick(recorder_.checklist().relayAtRow(rows.front())))
        dialogs_.showInformation(QStringLiteral("このデバイスは確認済みか対象外、NG です。"));
}

void HistoryTab::showGuide()
{
    // Without a current step the device line is emptied and the line below explains the button
    // instead.
    const std::optional<GuideStep> step = recorder_.guide().step();
    guideDeviceLabel->setFullText(
        step ? QStringLiteral("%1  %2").arg(relayText(step->relay), step->comment) : QString());
    guideAwaitingLabel->setText(
        step ? awaitingText(step->awaiting) : QStringLiteral("次の確認で、未確認のデバイスを順に案内します"));
}

void HistoryTab::clearRecord()
{
    recorder_.clearView();
}

void HistoryTab::uncheckedOnlyToggled()
{
    recorder_.checklist().setUncheckedOnly(uncheckedOnlyBox->isChecked());
}

// Collects one lane per device from the selections of both tables, the record first. A device
// selected in three record rows and again in the checklist gives a single lane, with the comment
// of its topmost record row.
std::vector<TimingChart::Lane> HistoryTab::selectedLanes() const
{
    std::vector<TimingChart::Lane> lanes;
    std::set<RelayNumber> taken;
    const auto take = [&](RelayNumber relay, const QString &comment) {
        // insert() tells whether the device is new, so the first occurrence decides both the
        // lane's place and its comment.
        if (taken.insert(relay).second)
            lanes.push_back({ relay, comment });
    };
    for (const int row : selectedRows(recordView)) {
        const HistoryEntry &entry = recorder_.record().entryAtRow(row);
        // Link notes stand in the record among the device changes but get no lane in the chart.
        if (!isLinkNote(entry.change))
            take(entry.relay, entry.comment);
    }
    for (const int row : selectedRows(checklistView))
        take(recorder_.checklist().relayAtRow(row), recorder_.checklist().commentAtRow(row));
    return lanes;
}

void HistoryTab::addSelectionToChart()
{
    chart->addLanes(selectedLanes());
}

} // namespace orvanel
