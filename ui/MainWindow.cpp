#include "ui/MainWindow.h"

#include "comments/CommentFile.h"
#include "core/Dialogs.h"
#include "core/ErrorReport.h"
#include "core/IniFile.h"
#include "core/Logging.h"
#include "core/Scales.h"
#include "core/WindowPlacement.h"
#include "monitor/Inversion.h"
#include "plc/ModelList.h"
#include "plc/PlcAccess.h"
#include "remote/LineDetector.h"
#include "remote/RemotePort.h"
#include "speech/Announcer.h"
#include "ui/Colours.h"
#include "ui/CommentGridAccess.h"
#include "ui/ConnectionControls.h"
#include "ui/ControlBuilders.h"
#include "ui/DeviceNumberDialog.h"
#include "ui/FileDrop.h"
#include "ui/GridPainter.h"
#include "ui/GuardedSignals.h"
#include "ui/HistoryTab.h"
#include "ui/IoList.h"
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

MainWindow::MainWindow(PlcAccess &plc, RemotePort &port, LinkControl &links, Announcer &voice,
    Dialogs &dialogs, SettingsLocation settings, QWidget *parent)
    : QWidget(parent)
    , plc_(plc)
    , remotePort_(port)
    , voice_(voice)
    , dialogs_(dialogs)
    , settings_(std::move(settings))
    , links_(links)
    , history_(HistoryFolders {})
    , monitor_(plc, commentTable_)
    , remote_(plc, monitor_.state())
    , importDialogs_(this)
    , importer_(commentTable_, history_.checklist(), dialogs, importDialogs_)
{
    setWindowTitle(QString::fromUtf16(kTitle));
    setFont(uiFont(12));
    // The size and state of the last run, within whatever screen this one has.
    const WindowPlacement placement = readWindowPlacement(IniFile(settings_.path()));
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize();
    resize(placement.size ? sizeWithin(*placement.size, available) : QSize(kClientWidth, kClientHeight));
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    if (placement.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);

    ui_.tabs = new QTabWidget(this);
    ui_.ioTab = new QWidget;
    ui_.commentTab = new QWidget;
    ui_.tabs->addTab(ui_.ioTab, QStringLiteral(" I/O チェック"));
    ui_.tabs->addTab(ui_.commentTab, QStringLiteral(" コメント"));
    ui_.historyTab = new HistoryTab(history_, dialogs_, settings_);
    ui_.tabs->addTab(ui_.historyTab, QStringLiteral(" 履歴"));
    ui_.tabs->setGeometry(rect());

    ui_.monitorTimer = new QTimer(this);
    ui_.monitorTimer->setInterval(kTimerIntervalMs);
    ui_.lineDetector = new LineDetector(LineDetector::kTimeoutMs, this);
    retryLinkTimer_ = new QTimer(this);
    retryLinkTimer_->setSingleShot(true);
    retryLinkTimer_->setInterval(kRetryLinkMs);
    retryLinkTimer_->setObjectName(QStringLiteral("retryLinkTimer"));

    buildIoTab();
    buildCommentTab();
    wireHandlers();
    wireHistory();
    guarded([this] { startUp(); });
    // The device-number dialog comes after the window and stays hidden until needed.
    ui_.numberDialog = new DeviceNumberDialog(this);
    nameControls();
}

MainWindow::~MainWindow()
{
    // The dialog goes first, then the window's own end.
    delete ui_.numberDialog;
    ui_.numberDialog = nullptr;
    guarded([this] { shutDown(); });
}

void MainWindow::buildIoTab()
{
    QWidget *page = ui_.ioTab;
    ui_.speechCheck = new QCheckBox(QStringLiteral("音声"), page);
    ui_.speechCheck->setGeometry(14, 3, 51, 17);
    ui_.speakCommentCheck = new QCheckBox(QStringLiteral("コメント"), page);
    ui_.speakCommentCheck->setGeometry(14, 22, 67, 17);
    ui_.portList = makeList(page, { 87, 6, 106, 24 });
    ui_.heartbeatMark = makeLabel(page, { 202, -2 }, QStringLiteral("■"));
    ui_.heartbeatMark->setFont(uiFont(24, true));
    ui_.heartbeatMark->adjustSize();
    setTextColour(ui_.heartbeatMark, kHeartbeatGreen);
    ui_.modelList = makeList(page, { 230, 6, 204, 24 });
    ui_.openButton = makeButton(page, { 440, 6, 75, 27 }, QStringLiteral("OPEN"));
    ui_.closeButton = makeButton(page, { 440, 39, 75, 29 }, QStringLiteral("CLOSE"));
    ui_.headLabel = makeLabel(page, { 14, 50 }, QStringLiteral("先頭デバイス"));
    ui_.headEdit = makeReadOnlyBox(page, { 87, 40, 137, 37 }, QStringLiteral("0000"), 24);
    ui_.headUpLargeButton = makeStepButton(page, { 230, 39, 49, 29 }, QStringLiteral("+10000"), kRed);
    ui_.headDownLargeButton = makeStepButton(page, { 281, 39, 49, 29 }, QStringLiteral("-10000"), kBlue);
    ui_.headUpSmallButton = makeStepButton(page, { 332, 39, 49, 29 }, QStringLiteral("+1000"), kRed);
    ui_.headDownSmallButton = makeStepButton(page, { 383, 39, 49, 29 }, QStringLiteral("-1000"), kBlue);
    ui_.remoteLineLabel = makeLabel(page, { 230, 79 }, QString());
    // It shows what a remote peer sent: text, never markup.
    ui_.remoteLineLabel->setTextFormat(Qt::PlainText);
    setTextColour(ui_.remoteLineLabel, kSilver);
    ui_.selectedRelayEdit = makeDisplay(page, { 0, 79, 224, 53 }, QStringLiteral("0500"), 37, kWhite);
    ui_.selectedUpLargeButton = makeStepButton(page, { 230, 100, 49, 29 }, QStringLiteral("+100"), kRed);
    ui_.selectedDownLargeButton = makeStepButton(page, { 281, 100, 49, 29 }, QStringLiteral("-100"), kBlue);
    ui_.selectedUpSmallButton = makeStepButton(page, { 332, 99, 49, 29 }, QStringLiteral("+1"), kRed);
    ui_.selectedDownSmallButton = makeStepButton(page, { 383, 99, 49, 29 }, QStringLiteral("-1"), kBlue);
    ui_.invertButton = makeButton(page, { 440, 79, 75, 53 }, QStringLiteral("反転"));
    const QColor windowText = palette().color(QPalette::WindowText);
    ui_.lastEdgeEdit = makeDisplay(page, { 521, 6, 296, 124 }, QStringLiteral("Edit2"), 96, windowText);
    ui_.lastRelayEdit = makeDisplay(page, { 0, 135, 817, 241 }, QStringLiteral("Edit2"), 189, windowText);
    ui_.lastCommentEdit = makeDisplay(page, { 0, 373, 817, 38 }, QString(), 19, kWhite);
    ui_.monitorGrid = new MonitorGrid(page);
    ui_.monitorGrid->setGeometry(0, 415, 817, 283);
}

void MainWindow::buildCommentTab()
{
    QWidget *page = ui_.commentTab;
    ui_.loadCommentsButton = makeButton(page, { 3, 11, 153, 25 }, QStringLiteral("コメントファイル読み込み"));
    ui_.saveCommentsButton = makeButton(page, { 162, 11, 151, 25 }, QStringLiteral("コメントファイル保存"));
    ui_.textScaleLabel = makeLabel(page, { 561, 16 }, QStringLiteral("Text Scale"));
    ui_.textScaleEdit = makeEdit(page, { 625, 13, 42, 22 }, QStringLiteral("2.0"));
    ui_.textScaleEdit->setAlignment(Qt::AlignRight);
    ui_.widthScaleLabel = makeLabel(page, { 673, 16 }, QStringLiteral("GridWidth Scale"));
    ui_.widthScaleEdit = makeEdit(page, { 765, 14, 42, 22 }, QStringLiteral("1.0"));
    ui_.widthScaleEdit->setAlignment(Qt::AlignRight);
    ui_.commentFileEdit = makeEdit(page, { 3, 42, 669, 22 }, QString());
    ui_.generateNumbersButton = makeButton(page, { 678, 41, 129, 25 }, QStringLiteral("デバイス番号作成"));
    // In the free room of the top row, between the save button and "Text Scale".
    ui_.importListButton = makeButton(page, { 319, 11, 150, 25 }, QStringLiteral("I/Oリスト読み込み…"));
    new FileDrop(page, [this](const QString &fileName) { guarded([&] { importList(fileName); }); });

    ui_.commentGrid = new QTableView(page);
    // Its designed size (822 x 655) runs past the tab's edges and hides the last rows and
    // the ends of the scroll bars; it reaches to the tab's edges at every window size.
    fillToBottomRight(ui_.commentGrid, { 3, 72 }, 3);
    ui_.commentGrid->setModel(&commentTable_);
    ui_.commentGrid->setItemDelegate(new CommentCellDelegate(ui_.commentGrid));
    ui_.commentGrid->verticalHeader()->hide();
    ui_.commentGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui_.commentGrid->verticalHeader()->setDefaultSectionSize(24);
    ui_.commentGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui_.commentGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui_.commentGrid->horizontalHeader()->setHighlightSections(false);
    // The header row is no cell: a click on it selects nothing.
    ui_.commentGrid->horizontalHeader()->setSectionsClickable(false);
    ui_.commentGrid->setCornerButtonEnabled(false);
    ui_.commentGrid->horizontalHeader()->resizeSection(0, 64);
    ui_.commentGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    ui_.commentGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    ui_.commentGrid->setWordWrap(false);
}

// Tests and tools find each control by its role name.
void MainWindow::nameControls()
{
    const std::pair<QObject *, const char *> names[] = { { ui_.tabs, "tabs" }, { ui_.ioTab, "ioTab" },
        { ui_.commentTab, "commentTab" }, { ui_.historyTab, "historyTab" },
        { ui_.speechCheck, "speechCheck" }, { ui_.speakCommentCheck, "speakCommentCheck" },
        { ui_.modelList, "modelList" }, { ui_.portList, "portList" }, { ui_.headLabel, "headLabel" },
        { ui_.heartbeatMark, "heartbeatMark" }, { ui_.textScaleLabel, "textScaleLabel" },
        { ui_.widthScaleLabel, "widthScaleLabel" }, { ui_.remoteLineLabel, "remoteLineLabel" },
        { ui_.invertButton, "invertButton" }, { ui_.openButton, "openButton" },
        { ui_.closeButton, "closeButton" }, { ui_.loadCommentsButton, "loadCommentsButton" },
        { ui_.saveCommentsButton, "saveCommentsButton" }, { ui_.importListButton, "importListButton" },
        { ui_.generateNumbersButton, "generateNumbersButton" }, { ui_.headEdit, "headEdit" },
        { ui_.lastRelayEdit, "lastRelayEdit" }, { ui_.lastEdgeEdit, "lastEdgeEdit" },
        { ui_.selectedRelayEdit, "selectedRelayEdit" }, { ui_.commentFileEdit, "commentFileEdit" },
        { ui_.lastCommentEdit, "lastCommentEdit" }, { ui_.textScaleEdit, "textScaleEdit" },
        { ui_.widthScaleEdit, "widthScaleEdit" }, { ui_.headUpLargeButton, "headUpLargeButton" },
        { ui_.headDownLargeButton, "headDownLargeButton" }, { ui_.headUpSmallButton, "headUpSmallButton" },
        { ui_.headDownSmallButton, "headDownSmallButton" },
        { ui_.selectedUpLargeButton, "selectedUpLargeButton" },
        { ui_.selectedDownLargeButton, "selectedDownLargeButton" },
        { ui_.selectedUpSmallButton, "selectedUpSmallButton" },
        { ui_.selectedDownSmallButton, "selectedDownSmallButton" }, { ui_.monitorGrid, "monitorGrid" },
        { ui_.commentGrid, "commentGrid" }, { ui_.monitorTimer, "monitorTimer" },
        { ui_.lineDetector, "lineDetector" }, { ui_.numberDialog, "numberDialog" } };
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1StringView(name));
}

void MainWindow::addPage(QWidget *page, const QString &caption)
{
    ui_.tabs->addTab(page, caption);
}

void MainWindow::wireHandlers()
{
    onSignal(ui_.monitorTimer, &QTimer::timeout, [this] { runMonitorCycle(); });
    onSignal(retryLinkTimer_, &QTimer::timeout, [this] { retryLink(); });
    connect(this, &MainWindow::cycleCompleted, this, &MainWindow::toggleHeartbeat);
    connect(
        this, &MainWindow::speechStepDue, this, [this] { guarded([this] { announceLastChange(); }); },
        Qt::QueuedConnection);
    connect(&voice_, &Announcer::finished, this, &MainWindow::voiceFinished);
    onSignal(ui_.invertButton, &QPushButton::clicked, [this] { invertSelectedRelay(); });
    onSignal(ui_.openButton, &QPushButton::clicked, [this] { openLinks(); });
    onSignal(ui_.closeButton, &QPushButton::clicked, [this] { closeLinks(); });
    onSignal(ui_.headEdit, &QLineEdit::textChanged, [this] { applyHead(); });
    onSignal(ui_.textScaleEdit, &QLineEdit::textChanged, [this] { applyTextScale(); });
    onSignal(ui_.widthScaleEdit, &QLineEdit::textChanged, [this] { applyWidthScale(); });
    wireStepButtons();
    onSignal(ui_.monitorGrid, &MonitorGrid::cellClicked, [this] { selectClickedRelay(); });
    ui_.monitorGrid->setDrawCell([this](QPainter &painter, int column, int row, const QRect &rect) {
        guarded([&] { drawMonitorCell(painter, column, row, rect); });
    });
    onSignal(ui_.loadCommentsButton, &QPushButton::clicked, [this] { loadComments(); });
    onSignal(ui_.saveCommentsButton, &QPushButton::clicked, [this] { saveComments(); });
    onSignal(ui_.generateNumbersButton, &QPushButton::clicked, [this] { generateNumbers(); });
    onSignal(ui_.importListButton, &QPushButton::clicked, [this] { chooseListToImport(); });
    onKeyDown(ui_.commentGrid, [this](int &key, Qt::KeyboardModifiers modifiers) {
        guarded([&] { commentGridKeyDown(key, modifiers); });
    });
    // An undone load gives back the list before it, and with it that list's check.
    connect(&commentTable_, &CommentTable::fileNameRestored, this, [this](const QString &fileName) {
        setTextIfChanged(ui_.commentFileEdit, fileName);
        history_.checklist().openList(fileName);
    });
    connect(&remotePort_, &RemotePort::bytesReceived, ui_.lineDetector, &LineDetector::feed);
    onSignal(ui_.lineDetector, &LineDetector::lineReceived,
        [this](const QByteArray &line) { answerRemoteLine(line); });
    onSignal(&remotePort_, &RemotePort::closedByFailure,
        [this] { connectionControls().setPortListEnabled(true); });
}

// Each step button carries its direction and step.
void MainWindow::wireStepButtons()
{
    struct StepButton {
        QToolButton *button;
        Direction direction;
        Step step;
    };
    for (const StepButton &head : { StepButton { ui_.headUpLargeButton, Direction::Up, Step::Large },
             StepButton { ui_.headDownLargeButton, Direction::Down, Step::Large },
             StepButton { ui_.headUpSmallButton, Direction::Up, Step::Small },
             StepButton { ui_.headDownSmallButton, Direction::Down, Step::Small } })
        onSignal(head.button, &QToolButton::clicked, [this, head] { stepHead(head.direction, head.step); });
    for (const StepButton &selected : { StepButton { ui_.selectedUpLargeButton, Direction::Up, Step::Large },
             StepButton { ui_.selectedDownLargeButton, Direction::Down, Step::Large },
             StepButton { ui_.selectedUpSmallButton, Direction::Up, Step::Small },
             StepButton { ui_.selectedDownSmallButton, Direction::Down, Step::Small } })
        onSignal(selected.button, &QToolButton::clicked,
            [this, selected] { stepSelected(selected.direction, selected.step); });
}

void MainWindow::wireHistory()
{
    monitor_.setObserver(&history_);
    // The box comes after the cycle, which goes on meanwhile.
    for (const auto said : { &HistoryRecorder::fileFailed, &HistoryRecorder::noticed })
        connect(
            &history_, said, this, [this](const QString &message) { dialogs_.showInformation(message); },
            Qt::QueuedConnection);
    ioListTimer_ = new QTimer(this);
    ioListTimer_->setSingleShot(true);
    ioListTimer_->setInterval(kIoListDelayMs);
    onSignal(ioListTimer_, &QTimer::timeout, [this] { refreshIoList(); });
    const auto tableChanged = [this] { ioListTimer_->start(); };
    connect(&commentTable_, &QAbstractItemModel::dataChanged, this, tableChanged);
    connect(&commentTable_, &QAbstractItemModel::modelReset, this, tableChanged);
    connect(&commentTable_, &QAbstractItemModel::rowsInserted, this, tableChanged);
    connect(&commentTable_, &QAbstractItemModel::rowsRemoved, this, tableChanged);
    // Another model may end its relays elsewhere.
    connect(ui_.modelList, &QComboBox::currentIndexChanged, this, tableChanged);
}

// The comment table's rows as the checklist's I/O list, whose relays the monitor watches.
void MainWindow::refreshIoList()
{
    // Relays up to the chosen model's last one; with none chosen, to the last any model has.
    const std::optional<DeviceRanges> ranges = entryRanges(ui_.modelList->currentData().toInt());
    history_.checklist().setLastRelay(ranges ? ranges->lastRelay : kLastRelayOfAnyModel);
    history_.checklist().setIoList(ioListRows(commentTable_));
    if (monitor_.setListedRelays(history_.checklist().relays()))
        emit watchedRelaysChanged();
}

RelayNumber MainWindow::headDevice() const
{
    return readRelayNumber(ui_.headEdit->text());
}

void MainWindow::showSimulatedPlcMark(bool simulated)
{
    simulatedPlc_ = simulated;
    showTitle();
}

// The original's title, with what the window shows besides: the simulated PLC's demo,
// and monitoring that stopped (whatever the boxes say, once they are closed).
void MainWindow::showTitle()
{
    QString title = QString::fromUtf16(kTitle);
    if (simulatedPlc_)
        title += QStringLiteral(" (模擬PLC)");
    if (monitored_ && linkStatus_.kind != LinkStatus::Kind::Monitoring)
        title += QStringLiteral(" [%1]").arg(linkStatusText(linkStatus_.kind));
    setWindowTitle(title);
}

void MainWindow::setLinkStatus(const LinkStatus &status)
{
    if (status == linkStatus_)
        return;
    const bool wasReconnecting = linkStatus_.kind == LinkStatus::Kind::Reconnecting;
    linkStatus_ = status;
    if (status.kind == LinkStatus::Kind::Monitoring)
        monitored_ = true;
    if (status.kind != LinkStatus::Kind::Reconnecting) {
        retryLinkTimer_->stop();
        if (wasReconnecting)
            dialogs_.closeNotice();
    }
    showTitle();
    emit linkStatusChanged(linkStatus_);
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
        { ui_.headEdit, ui_.lastRelayEdit, ui_.lastEdgeEdit, ui_.lastCommentEdit, ui_.monitorGrid });
}

ConnectionControls MainWindow::connectionControls()
{
    return ConnectionControls({ ui_.portList, ui_.modelList, ui_.monitorTimer, ui_.lineDetector });
}

RemoteControls MainWindow::remoteControls()
{
    return RemoteControls({ ui_.modelList, ui_.headEdit, ui_.lastRelayEdit, ui_.remoteLineLabel,
        &commentTable_, &remotePort_ });
}

SpeechControls MainWindow::speechControls()
{
    return SpeechControls(
        { ui_.speechCheck, ui_.speakCommentCheck, ui_.lastRelayEdit, ui_.lastCommentEdit, ui_.lastEdgeEdit });
}

SettingsControls MainWindow::settingsControls()
{
    return SettingsControls({ ui_.portList, ui_.modelList, ui_.commentFileEdit, ui_.textScaleEdit,
        ui_.widthScaleEdit, textScale_, widthScale_ });
}

void MainWindow::startUp()
{
    textScale_ = 2.0;
    widthScale_ = 1.0;
    for (QLineEdit *edit : { ui_.commentFileEdit, ui_.lastCommentEdit })
        edit->clear();
    ui_.heartbeatMark->clear();
    ui_.remoteLineLabel->clear();

    ui_.portList->addItems(links_.portEntries(IniFile(settings_.path())));
    ui_.portList->setCurrentIndex(-1);
    for (const PlcModel &model : kPlcModels)
        ui_.modelList->addItem(QString::fromUtf16(model.text), model.code);
    ui_.modelList->setCurrentIndex(-1);

    ui_.monitorGrid->setCell(0, 0, QStringLiteral("R"));
    for (int column = 1; column < MonitorGrid::kColumns; ++column)
        ui_.monitorGrid->setCell(column, 0, QString::number(column - 1));
    for (int row = 1; row < MonitorGrid::kRows; ++row)
        ui_.monitorGrid->setCell(0, row, relayText(RelayNumber(row - 1) * 100));

    applyCommentColumnWidth();
    commentTable_.setCell(0, 0, QStringLiteral(" デバイス"));
    commentTable_.setCell(1, 0, QStringLiteral(" コメント"));

    SettingsControls settings = settingsControls();
    Settings(settings_.path()).read(settings);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The ui_.tabs fill the window at any size; the controls on them keep their places.
    ui_.tabs->setGeometry(rect());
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
    const QString fileName = ui_.commentFileEdit->text();
    if (!commentFileExists(fileName))
        return;
    if (dialogs_.askYesNo(reloadQuestion(fileName))) {
        loadCommentsFrom(fileName);
        return;
    }
    if (dialogs_.askYesNo(forgetQuestion(fileName)))
        setTextIfChanged(ui_.commentFileEdit, QString());
}

void MainWindow::shutDown()
{
    links_.shutdown();
    Settings(settings_.path()).write(settingsControls());
    const QRect normal = normalGeometry();
    IniFile settings(settings_.path());
    writeWindowPlacement(
        settings, { isMaximized() && normal.isValid() ? normal.size() : size(), isMaximized() });
}

// The timer stays stopped while the cycle runs and while its announcement is spoken, so
// that cycles never overlap and the next one begins a period after the voice is done.
void MainWindow::runMonitorCycle()
{
    ui_.monitorTimer->stop();
    if (speaking_)
        return;
    try {
        readCycle();
    } catch (const std::exception &error) {
        cycleFailed(error);
    }
}

void MainWindow::readCycle()
{
    MonitorControls monitorView = monitorControls();
    const CycleResult result = monitor_.run(monitorView);
    if (result == CycleResult::LinkDown) {
        // Only CLOSE takes a link down on purpose, and it says so before the next cycle.
        if (reconnect_ && linkStatus_.kind == LinkStatus::Kind::Monitoring)
            throw PlcError(QStringLiteral("PLC との接続が切れました"));
        setLinkStatus({ LinkStatus::Kind::Stopped, notConnectedReason() });
    } else {
        setLinkStatus({ LinkStatus::Kind::Monitoring, {} });
        emit cycleCompleted();
    }
    if (result == CycleResult::Edges && ui_.speechCheck->isChecked() && voice_.hasVoice()) {
        speaking_ = true;
        // Events that wait (a click, a remote command) run first and may change the
        // displays; the voice then speaks the last change as they show it.
        emit speechStepDue(QPrivateSignal());
        return;
    }
    ui_.monitorTimer->start();
}

// The timer stays stopped. Without reconnecting, the box waits for its OK and monitoring
// for OPEN; with it, the box shows once a gap, and the link is tried again until it reads.
void MainWindow::cycleFailed(const std::exception &error)
{
    const QString reason = exceptionMessage(error);
    if (!reconnect_) {
        setLinkStatus({ LinkStatus::Kind::Stopped, reason });
        dialogs_.showInformation(informationText(error));
        return;
    }
    if (linkStatus_.kind != LinkStatus::Kind::Reconnecting) {
        setLinkStatus({ LinkStatus::Kind::Reconnecting, reason });
        history_.noteLinkLost(reason);
        dialogs_.showNotice(informationText(error));
    }
    retryLinkTimer_->start();
}

// A link that connects is read by a cycle at once: only a cycle that reads ends the gap.
// Whatever fails here (a PLC still gone, a laptop just resumed) only waits for the next try.
void MainWindow::retryLink()
{
    if (!plc_.isActive()) {
        try {
            plc_.connect();
        } catch (const std::exception &error) {
            qCInfo(lcPlc).noquote() << "reconnecting failed:" << exceptionMessage(error);
        }
    }
    if (plc_.isActive())
        runMonitorCycle();
    else
        retryLinkTimer_->start();
}

void MainWindow::announceLastChange()
{
    SpeechControls view = speechControls();
    voice_.announce(lastChangeAnnouncement(view));
}

// A voice that failed ends the cycle as a failing read does: the box, and monitoring
// pauses until OPEN.
void MainWindow::voiceFinished(const std::exception_ptr &failure)
{
    speaking_ = false;
    runInformationGuarded(dialogs_, [&] {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            setLinkStatus({ LinkStatus::Kind::Stopped, exceptionMessage(error) });
            throw;
        }
        ui_.monitorTimer->start();
    });
}

void MainWindow::toggleHeartbeat()
{
    QLabel *mark = ui_.heartbeatMark;
    mark->setText(mark->text().isEmpty() ? QStringLiteral("■") : QString());
}

void MainWindow::invertSelectedRelay()
{
    runInformationGuarded(dialogs_, [this] {
        if (const auto outcome
            = orvanel::invertSelectedRelay(plc_, readRelayNumber(ui_.selectedRelayEdit->text())))
            setTextColour(ui_.selectedRelayEdit, inversionColour(*outcome));
    });
}

void MainWindow::openLinks()
{
    ConnectionControls view = connectionControls();
    links_.open(view);
    if (plc_.isActive()) {
        retryLinkTimer_->stop();
        monitor_.linkOpened();
        history_.checklist().setPlcModel(ui_.modelList->currentText());
    }
}

void MainWindow::closeLinks()
{
    ConnectionControls view = connectionControls();
    links_.close(view);
    if (!plc_.isActive())
        setLinkStatus({ LinkStatus::Kind::Stopped, notConnectedReason() });
}

void MainWindow::applyHead()
{
    MonitorControls view = monitorControls();
    monitor_.headChanged(view);
    emit watchedRelaysChanged();
}

void MainWindow::applyTextScale()
{
    textScale_ = readScale(ui_.textScaleEdit->text(), 2.0);
    ui_.monitorGrid->update();
}

void MainWindow::applyWidthScale()
{
    widthScale_ = readScale(ui_.widthScaleEdit->text(), 1.0);
    applyCommentColumnWidth();
    ui_.commentGrid->viewport()->update();
}

void MainWindow::applyCommentColumnWidth()
{
    ui_.commentGrid->horizontalHeader()->resizeSection(1, commentColumnWidth(widthScale_));
}

void MainWindow::stepHead(Direction direction, Step step)
{
    const RelayNumber head = readRelayNumber(ui_.headEdit->text());
    setTextIfChanged(
        ui_.headEdit, relayText(direction == Direction::Up ? headUp(head, step) : headDown(head, step)));
}

void MainWindow::stepSelected(Direction direction, Step step)
{
    const RelayNumber selected = readRelayNumber(ui_.selectedRelayEdit->text());
    selectRelay(direction == Direction::Up ? selectedUp(selected, step) : selectedDown(selected, step));
}

void MainWindow::selectClickedRelay()
{
    const RelayNumber head = readRelayNumber(ui_.headEdit->text());
    selectRelay(cellRelay(head, ui_.monitorGrid->currentColumn(), ui_.monitorGrid->currentRow()));
}

void MainWindow::selectRelay(RelayNumber relay)
{
    setTextIfChanged(ui_.selectedRelayEdit, relayText(relay));
    setTextColour(ui_.selectedRelayEdit, kWhite);
}

void MainWindow::drawMonitorCell(QPainter &painter, int column, int row, const QRect &rect)
{
    const MonitorTexts texts { ui_.headEdit->text(), ui_.lastRelayEdit->text(), ui_.lastEdgeEdit->text() };
    const CellLook look = monitorCellLook(column, row, ui_.monitorGrid->cell(column, row), texts);
    paintMonitorCell(painter, rect, look, monitorFont());
}

const QFont &MainWindow::monitorFont()
{
    const int height = monitorFontHeight(textScale_);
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
        fileFolder(ui_.commentFileEdit->text()), QString::fromUtf16(kCommentFileFilter));
    if (fileName.isEmpty())
        return;
    // Undoing the load gives back the name before it, so that the next start offers that.
    const CommentTable::UndoableEdit edit(commentTable_);
    if (fileName != ui_.commentFileEdit->text())
        commentTable_.noteFileNameBefore(ui_.commentFileEdit->text());
    setTextIfChanged(ui_.commentFileEdit, fileName);
    loadCommentsFrom(fileName);
}

void MainWindow::saveComments()
{
    if (commentTable_.cell(0, 1).isEmpty())
        return;
    const QString chosen = dialogs_.chooseSaveFile(
        fileFolder(ui_.commentFileEdit->text()), QString::fromUtf16(kCommentFileFilter));
    if (chosen.isEmpty())
        return;
    const QString fileName = withDefaultExtension(chosen);
    if (commentFileExists(fileName) && !dialogs_.askYesNo(QString::fromUtf16(kOverwriteQuestion)))
        return;
    saveCommentsTo(fileName);
    setTextIfChanged(ui_.commentFileEdit, fileName);
}

void MainWindow::importList(const QString &fileName)
{
    importer_.start(fileName);
}

void MainWindow::chooseListToImport()
{
    const QString fileName = dialogs_.chooseOpenFile(fileFolder(ui_.commentFileEdit->text()),
        QStringLiteral("I/Oリスト (*.xlsx *.ods *.csv *.txt)|*.xlsx;*.ods;*.csv;*.txt"));
    if (!fileName.isEmpty())
        importList(fileName);
}

void MainWindow::generateNumbers()
{
    generateDeviceNumbers(*ui_.numberDialog, commentTable_);
}

void MainWindow::commentGridKeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    commentGridKeyCommand(*ui_.commentGrid, commentTable_, key, modifiers);
}

} // namespace orvanel
