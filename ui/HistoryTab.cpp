#include "ui/HistoryTab.h"

#include "comments/CommentFile.h"
#include "core/Dialogs.h"
#include "core/WholeFile.h"
#include "ui/Colours.h"
#include "ui/GuardedSignals.h"
#include "ui/TextControls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <set>

namespace orvanel {

namespace {

constexpr char16_t kCsvFilter[] = u"CSVファイル (*.csv)|*.csv";
constexpr int kRowHeight = 22;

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

std::vector<int> selectedRows(const QTableView *view)
{
    std::vector<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

HistoryTab::HistoryTab(HistoryRecorder &recorder, Dialogs &dialogs, TimingChart::Clock clock, QWidget *parent)
    : QWidget(parent)
    , recorder_(recorder)
    , dialogs_(dialogs)
{
    auto *tables = new QSplitter(Qt::Horizontal);
    tables->addWidget(buildRecordPane());
    tables->addWidget(buildChecklistPane());
    tables->setStretchFactor(0, 5);
    tables->setStretchFactor(1, 4);
    auto *parts = new QSplitter(Qt::Vertical);
    parts->addWidget(tables);
    parts->addWidget(buildChartPane(std::move(clock)));
    parts->setStretchFactor(0, 3);
    parts->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(parts);
    wire();
    showChecklistCounts(recorder_.checklist().summary());
}

QWidget *HistoryTab::buildRecordPane()
{
    filterEdit = new QLineEdit;
    filterEdit->setPlaceholderText(QStringLiteral("デバイスまたはコメントで絞り込み"));
    filterEdit->setClearButtonEnabled(true);
    saveRecordButton = new QPushButton(QStringLiteral("記録を保存"));
    clearButton = new QPushButton(QStringLiteral("表示を消去"));
    fileLabel = new QLabel;
    fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    recordView = makeTable(&recorder_.record(), { 170, 60, 60 });

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("絞り込み")));
    bar->addWidget(filterEdit, 1);
    bar->addWidget(saveRecordButton);
    bar->addWidget(clearButton);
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
    summaryLabel = new QLabel;
    QFont bold = summaryLabel->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    summaryLabel->setFont(bold);
    uncheckedOnlyBox = new QCheckBox(QStringLiteral("未確認のみ"));
    saveChecklistButton = new QPushButton(QStringLiteral("チェックリストを保存"));
    checklistView = makeTable(&recorder_.checklist(), { 60, 150, 170, 170, 60, 40 });
    // The state of a device stands next to its number, in sight at any width; the report
    // keeps the model's order.
    checklistView->horizontalHeader()->moveSection(Checklist::CheckedColumn, Checklist::CommentColumn);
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
    skippedRowsButton->hide();
    rhythmLabel = new QLabel(QStringLiteral("読み出し周期: 未計測"));
    rhythmLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *bar = new QHBoxLayout;
    bar->addWidget(summaryLabel, 1);
    bar->addWidget(uncheckedOnlyBox);
    bar->addWidget(saveChecklistButton);
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(skippedRowsButton, 0, Qt::AlignLeft);
    layout->addWidget(checklistView, 1);
    layout->addWidget(rhythmLabel);
    return pane;
}

QWidget *HistoryTab::buildChartPane(TimingChart::Clock clock)
{
    addToChartButton = new QPushButton(QStringLiteral("選択をチャートに追加"));
    clearChartButton = new QPushButton(QStringLiteral("チャートを空にする"));
    chart = new TimingChart(recorder_.traces(), std::move(clock));
    auto *hint = new QLabel(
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

void HistoryTab::wire()
{
    connectGuarded(dialogs_, filterEdit, &QLineEdit::textChanged, this, [this] { filterChanged(); });
    connectGuarded(dialogs_, saveRecordButton, &QPushButton::clicked, this, [this] { saveRecord(); });
    connectGuarded(dialogs_, clearButton, &QPushButton::clicked, this, [this] { clearRecord(); });
    connectGuarded(dialogs_, uncheckedOnlyBox, &QCheckBox::toggled, this, [this] { uncheckedOnlyToggled(); });
    connectGuarded(dialogs_, saveChecklistButton, &QPushButton::clicked, this, [this] { saveChecklist(); });
    connectGuarded(
        dialogs_, addToChartButton, &QPushButton::clicked, this, [this] { addSelectionToChart(); });
    connectGuarded(
        dialogs_, clearChartButton, &QPushButton::clicked, this, [this] { chart->removeAllLanes(); });
    for (QTableView *view : { recordView, checklistView })
        connectGuarded(dialogs_, view, &QTableView::doubleClicked, this, [this] { addSelectionToChart(); });
    connectGuarded(dialogs_, skippedRowsButton, &QPushButton::clicked, this, [this] { showSkippedRows(); });
    connect(&recorder_.checklist(), &Checklist::summaryChanged, this,
        [this](Checklist::Summary summary) { showChecklistCounts(summary); });
    connect(&recorder_, &HistoryRecorder::fileChanged, this,
        [this](const QString &fileName) { showFileState(QStringLiteral("記録ファイル: %1").arg(fileName)); });
    connect(&recorder_, &HistoryRecorder::fileFailed, this,
        [this](const QString &message) { showFileState(message.section(u'\n', 0, 0)); });
    connect(&recorder_, &HistoryRecorder::rhythmMeasured, this, &HistoryTab::showRhythm);
    connect(&recorder_, &HistoryRecorder::cycleRecorded, chart, [this] {
        if (chart->isVisible() && !chart->lanes().empty())
            chart->update();
    });
}

void HistoryTab::showChecklistCounts(Checklist::Summary summary)
{
    summaryLabel->setText(checklistSummaryText(summary));
    const std::size_t skipped = recorder_.checklist().skippedRows().size();
    skippedRowsButton->setText(skippedRowsText(skipped));
    skippedRowsButton->setVisible(skipped > 0);
}

void HistoryTab::showSkippedRows()
{
    dialogs_.showInformation(skippedRowsList(recorder_.checklist().skippedRows()));
}

void HistoryTab::filterChanged()
{
    recorder_.record().setFilter(filterEdit->text());
}

void HistoryTab::showFileState(const QString &text)
{
    fileLabel->setText(text);
}

// A period the machine's pulses may slip through shows red.
void HistoryTab::showRhythm(qint64 period, qint64 surePulse)
{
    rhythmLabel->setText(
        QStringLiteral("読み出し周期 %1 ms　確実に捉えるパルス幅 %2 ms 以上").arg(period).arg(surePulse));
    setTextColour(
        rhythmLabel, period > ReadRhythm::kSlowPeriodMs ? kRed : palette().color(QPalette::WindowText));
}

QString HistoryTab::chooseCsvFile()
{
    const QString chosen = dialogs_.chooseSaveFile(QString(), QString::fromUtf16(kCsvFilter));
    if (chosen.isEmpty())
        return {};
    QString fileName = withDefaultExtension(chosen);
    if (commentFileExists(fileName) && !dialogs_.askYesNo(QString::fromUtf16(kOverwriteQuestion)))
        return {};
    return fileName;
}

void HistoryTab::saveRecord()
{
    const QString fileName = chooseCsvFile();
    if (!fileName.isEmpty())
        writeWholeFile(fileName, recorder_.record().csv());
}

void HistoryTab::saveChecklist()
{
    const QString fileName = chooseCsvFile();
    if (!fileName.isEmpty())
        writeWholeFile(fileName, recorder_.checklist().csv());
}

void HistoryTab::clearRecord()
{
    recorder_.clearView();
}

void HistoryTab::uncheckedOnlyToggled()
{
    recorder_.checklist().setUncheckedOnly(uncheckedOnlyBox->isChecked());
}

std::vector<TimingChart::Lane> HistoryTab::selectedLanes() const
{
    std::vector<TimingChart::Lane> lanes;
    std::set<RelayNumber> taken;
    const auto take = [&](RelayNumber relay, const QString &comment) {
        if (taken.insert(relay).second)
            lanes.push_back({ relay, comment });
    };
    for (const int row : selectedRows(recordView)) {
        const HistoryEntry &entry = recorder_.record().entryAtRow(row);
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
