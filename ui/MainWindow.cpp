#include "ui/MainWindow.h"

#include "comments/CommentFile.h"
#include "core/Dialogs.h"
#include "core/ErrorReport.h"
#include "core/IniFile.h"
#include "core/Scales.h"
#include "monitor/Inversion.h"
#include "plc/ModelList.h"
#include "plc/PlcAccess.h"
#include "remote/RemotePort.h"
#include "sheets/IoList.h"
#include "speech/VoiceHolder.h"
#include "ui/Colours.h"
#include "ui/CommentGridAccess.h"
#include "ui/ConnectionControls.h"
#include "ui/ControlBuilders.h"
#include "ui/DeviceNumberDialog.h"
#include "ui/GridPainter.h"
#include "ui/GuardedSignals.h"
#include "ui/HistoryTab.h"
#include "ui/LinkControl.h"
#include "ui/MonitorControls.h"
#include "ui/RemoteControls.h"
#include "ui/SettingsControls.h"
#include "ui/SpeechControls.h"
#include "ui/TextControls.h"
#include "ui/UiFonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace orvanel {

namespace {

constexpr int kClientWidth = 828;
constexpr int kClientHeight = 728;
constexpr int kTimerIntervalMs = 250;
constexpr int kIoListDelayMs = 300;
constexpr char16_t kTitle[] = u"Orvanel Ver. 2019.03.13";

} // namespace

MainWindow::MainWindow(PlcAccess &plc, RemotePort &port, LinkControl &links, Dialogs &dialogs,
    SettingsLocation settings, QWidget *parent)
    : QWidget(parent)
    , remotePort(port)
    , plc_(plc)
    , dialogs_(dialogs)
    , settings_(std::move(settings))
    , links_(links)
    , history_(HistoryFolders {})
    , monitor_(plc, commentTable_)
    , remote_(plc, monitor_.state())
{
    setWindowTitle(QString::fromUtf16(kTitle));
    setFont(uiFont(12));
    resize(kClientWidth, kClientHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    tabs = new QTabWidget(this);
    ioTab = new QWidget;
    commentTab = new QWidget;
    tabs->addTab(ioTab, QStringLiteral(" I/O チェック"));
    tabs->addTab(commentTab, QStringLiteral(" コメント"));
    historyTab = new HistoryTab(history_, dialogs_, settings_);
    tabs->addTab(historyTab, QStringLiteral(" 履歴"));
    tabs->setGeometry(rect());

    monitorTimer = new QTimer(this);
    monitorTimer->setInterval(kTimerIntervalMs);

    buildIoTab();
    buildCommentTab();
    wireHandlers();
    wireHistory();
    guarded([this] { startUp(); });
    // The device-number dialog comes after the window and stays hidden until needed.
    numberDialog = new DeviceNumberDialog(this);
}

MainWindow::~MainWindow()
{
    // The dialog goes first, then the window's own end.
    delete numberDialog;
    numberDialog = nullptr;
    guarded([this] { shutDown(); });
}

void MainWindow::buildIoTab()
{
    QWidget *page = ioTab;
    speechCheck = new QCheckBox(QStringLiteral("音声"), page);
    speechCheck->setGeometry(14, 3, 51, 17);
    speakCommentCheck = new QCheckBox(QStringLiteral("コメント"), page);
    speakCommentCheck->setGeometry(14, 22, 67, 17);
    portList = makeList(page, { 87, 6, 106, 24 });
    heartbeatMark = makeLabel(page, { 202, -2 }, QStringLiteral("■"));
    heartbeatMark->setFont(uiFont(24, true));
    heartbeatMark->adjustSize();
    setTextColour(heartbeatMark, kHeartbeatGreen);
    modelList = makeList(page, { 230, 6, 204, 24 });
    openButton = makeButton(page, { 440, 6, 75, 27 }, QStringLiteral("OPEN"));
    closeButton = makeButton(page, { 440, 39, 75, 29 }, QStringLiteral("CLOSE"));
    headLabel = makeLabel(page, { 14, 50 }, QStringLiteral("先頭デバイス"));
    headEdit = makeReadOnlyBox(page, { 87, 40, 137, 37 }, QStringLiteral("0000"), 24);
    headUpLargeButton = makeStepButton(page, { 230, 39, 49, 29 }, QStringLiteral("+10000"), kRed);
    headDownLargeButton = makeStepButton(page, { 281, 39, 49, 29 }, QStringLiteral("-10000"), kBlue);
    headUpSmallButton = makeStepButton(page, { 332, 39, 49, 29 }, QStringLiteral("+1000"), kRed);
    headDownSmallButton = makeStepButton(page, { 383, 39, 49, 29 }, QStringLiteral("-1000"), kBlue);
    remoteLineLabel = makeLabel(page, { 230, 79 }, QString());
    // It shows what a remote peer sent: text, never markup.
    remoteLineLabel->setTextFormat(Qt::PlainText);
    setTextColour(remoteLineLabel, kSilver);
    selectedRelayEdit = makeDisplay(page, { 0, 79, 224, 53 }, QStringLiteral("0500"), 37, kWhite);
    selectedUpLargeButton = makeStepButton(page, { 230, 100, 49, 29 }, QStringLiteral("+100"), kRed);
    selectedDownLargeButton = makeStepButton(page, { 281, 100, 49, 29 }, QStringLiteral("-100"), kBlue);
    selectedUpSmallButton = makeStepButton(page, { 332, 99, 49, 29 }, QStringLiteral("+1"), kRed);
    selectedDownSmallButton = makeStepButton(page, { 383, 99, 49, 29 }, QStringLiteral("-1"), kBlue);
    invertButton = makeButton(page, { 440, 79, 75, 53 }, QStringLiteral("反転"));
    const QColor windowText = palette().color(QPalette::WindowText);
    lastEdgeEdit = makeDisplay(page, { 521, 6, 296, 124 }, QStringLiteral("Edit2"), 96, windowText);
    lastRelayEdit = makeDisplay(page, { 0, 135, 817, 241 }, QStringLiteral("Edit2"), 189, windowText);
    lastCommentEdit = makeDisplay(page, { 0, 373, 817, 38 }, QString(), 19, kWhite);
    monitorGrid = new MonitorGrid(page);
    monitorGrid->setGeometry(0, 415, 817, 283);
}

void MainWindow::buildCommentTab()
{
    QWidget *page = commentTab;
    loadCommentsButton = makeButton(page, { 3, 11, 153, 25 }, QStringLiteral("コメントファイル読み込み"));
    saveCommentsButton = makeButton(page, { 162, 11, 151, 25 }, QStringLiteral("コメントファイル保存"));
    textScaleLabel = makeLabel(page, { 561, 16 }, QStringLiteral("Text Scale"));
    textScaleEdit = makeEdit(page, { 625, 13, 42, 22 }, QStringLiteral("2.0"));
    textScaleEdit->setAlignment(Qt::AlignRight);
    widthScaleLabel = makeLabel(page, { 673, 16 }, QStringLiteral("GridWidth Scale"));
    widthScaleEdit = makeEdit(page, { 765, 14, 42, 22 }, QStringLiteral("1.0"));
    widthScaleEdit->setAlignment(Qt::AlignRight);
    commentFileEdit = makeEdit(page, { 3, 42, 669, 22 }, QString());
    generateNumbersButton = makeButton(page, { 678, 41, 129, 25 }, QStringLiteral("デバイス番号作成"));

    commentGrid = new QTableView(page);
    commentGrid->setGeometry(3, 72, 822, 655);
    commentGrid->setModel(&commentTable_);
    commentGrid->setItemDelegate(new CommentCellDelegate(commentGrid));
    commentGrid->verticalHeader()->hide();
    commentGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    commentGrid->verticalHeader()->setDefaultSectionSize(24);
    commentGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    commentGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    commentGrid->horizontalHeader()->setHighlightSections(false);
    // The header row is no cell: a click on it selects nothing.
    commentGrid->horizontalHeader()->setSectionsClickable(false);
    commentGrid->setCornerButtonEnabled(false);
    commentGrid->horizontalHeader()->resizeSection(0, 64);
    commentGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    commentGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    commentGrid->setWordWrap(false);
}

void MainWindow::wireHandlers()
{
    onSignal(monitorTimer, &QTimer::timeout, [this] { runMonitorCycle(); });
    onSignal(invertButton, &QPushButton::clicked, [this] { invertSelectedRelay(); });
    onSignal(openButton, &QPushButton::clicked, [this] { openLinks(); });
    onSignal(closeButton, &QPushButton::clicked, [this] { closeLinks(); });
    onSignal(headEdit, &QLineEdit::textChanged, [this] { applyHead(); });
    onSignal(textScaleEdit, &QLineEdit::textChanged, [this] { applyTextScale(); });
    onSignal(widthScaleEdit, &QLineEdit::textChanged, [this] { applyWidthScale(); });
    wireStepButtons();
    onSignal(monitorGrid, &MonitorGrid::cellClicked, [this] { selectClickedRelay(); });
    monitorGrid->setDrawCell([this](QPainter &painter, int column, int row, const QRect &rect) {
        guarded([&] { drawMonitorCell(painter, column, row, rect); });
    });
    onSignal(loadCommentsButton, &QPushButton::clicked, [this] { loadComments(); });
    onSignal(saveCommentsButton, &QPushButton::clicked, [this] { saveComments(); });
    onSignal(generateNumbersButton, &QPushButton::clicked, [this] { generateNumbers(); });
    onKeyDown(commentGrid, [this](int &key, Qt::KeyboardModifiers modifiers) {
        guarded([&] { commentGridKeyDown(key, modifiers); });
    });
    connect(&remotePort, &RemotePort::bytesReceived, &lineDetector, &LineDetector::feed);
    onSignal(&lineDetector, &LineDetector::lineReceived,
        [this](const QByteArray &line) { answerRemoteLine(line); });
    onSignal(
        &remotePort, &RemotePort::closedByFailure, [this] { connectionControls().setPortListEnabled(true); });
}

// Each step button carries its direction and step.
void MainWindow::wireStepButtons()
{
    struct StepButton {
        QToolButton *button;
        Direction direction;
        Step step;
    };
    for (const StepButton &head : { StepButton { headUpLargeButton, Direction::Up, Step::Large },
             StepButton { headDownLargeButton, Direction::Down, Step::Large },
             StepButton { headUpSmallButton, Direction::Up, Step::Small },
             StepButton { headDownSmallButton, Direction::Down, Step::Small } })
        onSignal(head.button, &QToolButton::clicked, [this, head] { stepHead(head.direction, head.step); });
    for (const StepButton &selected : { StepButton { selectedUpLargeButton, Direction::Up, Step::Large },
             StepButton { selectedDownLargeButton, Direction::Down, Step::Large },
             StepButton { selectedUpSmallButton, Direction::Up, Step::Small },
             StepButton { selectedDownSmallButton, Direction::Down, Step::Small } })
        onSignal(selected.button, &QToolButton::clicked,
            [this, selected] { stepSelected(selected.direction, selected.step); });
}

void MainWindow::wireHistory()
{
    monitor_.setObserver(&history_);
    // The box comes after the cycle, which goes on meanwhile.
    connect(
        &history_, &HistoryRecorder::fileFailed, this,
        [this](const QString &message) { dialogs_.showInformation(message); }, Qt::QueuedConnection);
    ioListTimer_ = new QTimer(this);
    ioListTimer_->setSingleShot(true);
    ioListTimer_->setInterval(kIoListDelayMs);
    onSignal(ioListTimer_, &QTimer::timeout, [this] { refreshIoList(); });
    const auto tableChanged = [this] { ioListTimer_->start(); };
    connect(&commentTable_, &QAbstractItemModel::dataChanged, this, tableChanged);
    connect(&commentTable_, &QAbstractItemModel::modelReset, this, tableChanged);
    connect(&commentTable_, &QAbstractItemModel::rowsInserted, this, tableChanged);
    connect(&commentTable_, &QAbstractItemModel::rowsRemoved, this, tableChanged);
}

// The comment table's rows as the checklist's I/O list.
void MainWindow::refreshIoList()
{
    history_.checklist().setIoList(ioListRows(commentTable_));
}

void MainWindow::showSimulatedPlcMark(bool simulated)
{
    const QString title = QString::fromUtf16(kTitle);
    setWindowTitle(simulated ? title + QStringLiteral(" (模擬PLC)") : title);
}

template <class Handler> void MainWindow::guarded(Handler &&handler)
{
    runGuarded(dialogs_, std::forward<Handler>(handler));
}

template <class Sender, class Signal, class Handler>
void MainWindow::onSignal(Sender *sender, Signal signal, Handler handler)
{
    connectGuarded(dialogs_, sender, signal, this, std::move(handler));
}

MonitorControls MainWindow::monitorControls()
{
    return MonitorControls(
        { headEdit, lastRelayEdit, lastEdgeEdit, lastCommentEdit, monitorGrid, heartbeatMark });
}

ConnectionControls MainWindow::connectionControls()
{
    return ConnectionControls({ portList, modelList, monitorTimer, &lineDetector });
}

RemoteControls MainWindow::remoteControls()
{
    return RemoteControls(
        { modelList, headEdit, lastRelayEdit, remoteLineLabel, &commentTable_, &remotePort });
}

SpeechControls MainWindow::speechControls()
{
    return SpeechControls(
        { this, monitorGrid, speechCheck, speakCommentCheck, lastRelayEdit, lastCommentEdit, lastEdgeEdit });
}

SettingsControls MainWindow::settingsControls()
{
    return SettingsControls(
        { portList, modelList, commentFileEdit, textScaleEdit, widthScaleEdit, textScale, widthScale });
}

void MainWindow::startUp()
{
    textScale = 2.0;
    widthScale = 1.0;
    for (QLineEdit *edit : { commentFileEdit, lastCommentEdit })
        edit->clear();
    heartbeatMark->clear();
    remoteLineLabel->clear();

    portList->addItems(links_.portEntries(IniFile(settings_.path())));
    portList->setCurrentIndex(-1);
    for (const PlcModel &model : kPlcModels)
        modelList->addItem(QString::fromUtf16(model.text), model.code);
    modelList->setCurrentIndex(-1);

    monitorGrid->setCell(0, 0, QStringLiteral("R"));
    for (int column = 1; column < MonitorGrid::kColumns; ++column)
        monitorGrid->setCell(column, 0, QString::number(column - 1));
    for (int row = 1; row < MonitorGrid::kRows; ++row)
        monitorGrid->setCell(0, row, relayText(RelayNumber(row - 1) * 100));

    applyCommentColumnWidth();
    commentTable_.setCell(0, 0, QStringLiteral(" デバイス"));
    commentTable_.setCell(1, 0, QStringLiteral(" コメント"));

    SettingsControls settings = settingsControls();
    Settings(settings_.path()).read(settings);
    createVoice();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tabs fill the window at any size; the controls on them keep their places.
    tabs->setGeometry(rect());
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    guarded([this] { offerLastCommentFile(); });
}

void MainWindow::offerLastCommentFile()
{
    const QString fileName = commentFileEdit->text();
    if (!commentFileExists(fileName))
        return;
    if (dialogs_.askYesNo(reloadQuestion(fileName))) {
        loadCommentsFrom(fileName);
        return;
    }
    if (dialogs_.askYesNo(forgetQuestion(fileName)))
        setTextIfChanged(commentFileEdit, QString());
}

void MainWindow::shutDown()
{
    links_.shutdown();
    Settings(settings_.path()).write(settingsControls());
}

void MainWindow::runMonitorCycle()
{
    monitorTimer->stop();
    runInformationGuarded(dialogs_, [this] {
        MonitorControls monitorView = monitorControls();
        const bool changed = monitor_.run(monitorView);
        SpeechControls speechView = speechControls();
        speakLastChange(changed, speechView, readyVoice());
        monitorTimer->start();
    });
}

void MainWindow::invertSelectedRelay()
{
    runInformationGuarded(dialogs_, [this] {
        if (const auto outcome
            = orvanel::invertSelectedRelay(plc_, readRelayNumber(selectedRelayEdit->text())))
            setTextColour(selectedRelayEdit, inversionColour(*outcome));
    });
}

void MainWindow::openLinks()
{
    ConnectionControls view = connectionControls();
    links_.open(view);
    if (plc_.isActive()) {
        monitor_.linkOpened();
        history_.checklist().setPlcModel(modelList->currentText());
    }
}

void MainWindow::closeLinks()
{
    ConnectionControls view = connectionControls();
    links_.close(view);
}

void MainWindow::applyHead()
{
    MonitorControls view = monitorControls();
    monitor_.headChanged(view);
}

void MainWindow::applyTextScale()
{
    textScale = readScale(textScaleEdit->text(), 2.0);
    monitorGrid->update();
}

void MainWindow::applyWidthScale()
{
    widthScale = readScale(widthScaleEdit->text(), 1.0);
    applyCommentColumnWidth();
    commentGrid->viewport()->update();
}

void MainWindow::applyCommentColumnWidth()
{
    commentGrid->horizontalHeader()->resizeSection(1, commentColumnWidth(widthScale));
}

void MainWindow::stepHead(Direction direction, Step step)
{
    const RelayNumber head = readRelayNumber(headEdit->text());
    setTextIfChanged(
        headEdit, relayText(direction == Direction::Up ? headUp(head, step) : headDown(head, step)));
}

void MainWindow::stepSelected(Direction direction, Step step)
{
    const RelayNumber selected = readRelayNumber(selectedRelayEdit->text());
    selectRelay(direction == Direction::Up ? selectedUp(selected, step) : selectedDown(selected, step));
}

void MainWindow::selectClickedRelay()
{
    const RelayNumber head = readRelayNumber(headEdit->text());
    selectRelay(cellRelay(head, monitorGrid->currentColumn(), monitorGrid->currentRow()));
}

void MainWindow::selectRelay(RelayNumber relay)
{
    setTextIfChanged(selectedRelayEdit, relayText(relay));
    setTextColour(selectedRelayEdit, kWhite);
}

void MainWindow::drawMonitorCell(QPainter &painter, int column, int row, const QRect &rect)
{
    const MonitorTexts texts { headEdit->text(), lastRelayEdit->text(), lastEdgeEdit->text() };
    const CellLook look = monitorCellLook(column, row, monitorGrid->cell(column, row), texts);
    paintMonitorCell(painter, rect, look, monitorFont());
}

const QFont &MainWindow::monitorFont()
{
    const int height = monitorFontHeight(textScale);
    if (height != monitorFontHeight_) {
        monitorFont_ = fontWithCellHeight(uiFont(12), height);
        monitorFontHeight_ = height;
    }
    return monitorFont_;
}

void MainWindow::answerRemoteLine(const QByteArray &line)
{
    RemoteControls view = remoteControls();
    remote_.handleLine(view, line);
}

// The check follows the comment file: the one kept for it comes back.
void MainWindow::loadCommentsFrom(const QString &fileName)
{
    readCommentFile(commentTable_, fileName);
    history_.checklist().openList(fileName);
    refreshIoList();
}

void MainWindow::saveCommentsTo(const QString &fileName)
{
    saveCommentFile(commentTable_, fileName);
    history_.checklist().listSaved(fileName);
}

void MainWindow::loadComments()
{
    const QString fileName = dialogs_.chooseOpenFile(
        fileFolder(commentFileEdit->text()), QString::fromUtf16(kCommentFileFilter));
    if (fileName.isEmpty())
        return;
    setTextIfChanged(commentFileEdit, fileName);
    loadCommentsFrom(fileName);
}

void MainWindow::saveComments()
{
    if (commentTable_.cell(0, 1).isEmpty())
        return;
    const QString chosen = dialogs_.chooseSaveFile(
        fileFolder(commentFileEdit->text()), QString::fromUtf16(kCommentFileFilter));
    if (chosen.isEmpty())
        return;
    const QString fileName = withDefaultExtension(chosen);
    if (commentFileExists(fileName) && !dialogs_.askYesNo(QString::fromUtf16(kOverwriteQuestion)))
        return;
    saveCommentsTo(fileName);
    setTextIfChanged(commentFileEdit, fileName);
}

void MainWindow::generateNumbers()
{
    generateDeviceNumbers(*numberDialog, commentTable_);
}

void MainWindow::commentGridKeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    commentGridKeyCommand(*commentGrid, commentTable_, key, modifiers);
}

} // namespace orvanel
