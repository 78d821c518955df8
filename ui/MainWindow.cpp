/*
 * Builds the main window and ties its controls to the run. Clicks and typed text go into the run's
 * state, and the state's signals bring the result back to the controls, so the state and not the
 * widget decides what is shown. Controls are made first, wired next and filled last, which lets
 * the filling pass through the same handlers as a user's input. The comment tab loads, saves and
 * imports the comment table and keeps the check in step with its file. At the end the links are
 * closed before the settings are taken from the controls, which must still exist then.
 */
#include "ui/MainWindow.h"

#include "comments/CommentFile.h"
#include "core/Dialogs.h"
#include "core/ErrorReport.h"
#include "core/GuardedSignals.h"
#include "core/IniFile.h"
#include "core/Scales.h"
#include "core/ShownText.h"
#include "core/WindowPlacement.h"
#include "plc/ModelList.h"
#include "remote/RemotePort.h"
#include "run/Run.h"
#include "ui/Colours.h"
#include "ui/CommentGridAccess.h"
#include "ui/ControlBuilders.h"
#include "ui/DeviceNumberDialog.h"
#include "ui/FileDrop.h"
#include "ui/GridPainter.h"
#include "ui/HistoryTab.h"
#include "ui/LogWindow.h"
#include "ui/SettingsControls.h"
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
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace orvanel {

namespace {

constexpr int kClientWidth = 828;
constexpr int kClientHeight = 728;
constexpr char16_t kTitle[] = u"Orvanel Ver. 2019.03.13";

} // namespace

// The order of the body matters: the pages create the controls, the wiring needs them, and startUp
// relies on the wiring so that what it sets reaches the state. The number dialog is made after
// that, and nameControls comes last because its table includes the dialog.
MainWindow::MainWindow(
    Run &run, Dialogs &dialogs, SettingsLocation settings, QString logFolder, QWidget *parent)
    : QWidget(parent)
    , run_(run)
    , dialogs_(dialogs)
    , settings_(std::move(settings))
    , logFolder_(std::move(logFolder))
    , connections_({ nullptr, nullptr, &run })
    , importDialogs_(this)
    , importer_(run.commentTable(), run.history().checklist(), dialogs, importDialogs_)
{
    setWindowTitle(QString::fromUtf16(kTitle));
    setFont(uiFont(12));
    // The size and state of the last run, within whatever screen this one has.
    const WindowPlacement placement = readWindowPlacement(IniFile(settings_.path()));
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize();
    resize(placement.size ? sizeWithin(*placement.size, available) : QSize(kClientWidth, kClientHeight));
    // Centred after the resize, since rect() has to have its final size for the middle to be
    // right.
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    // Added after the size is set, so that leaving the maximized state returns to that size.
    if (placement.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);

    ui_.tabs = new QTabWidget(this);
    ui_.ioTab = new QWidget;
    ui_.commentTab = new QWidget;
    ui_.tabs->addTab(ui_.ioTab, QStringLiteral(" I/O チェック"));
    ui_.tabs->addTab(ui_.commentTab, QStringLiteral(" コメント"));
    ui_.historyTab = new HistoryTab(run_.history(), dialogs_, settings_);
    ui_.tabs->addTab(ui_.historyTab, QStringLiteral(" 履歴"));
    ui_.tabs->setGeometry(rect());

    buildIoTab();
    buildCommentTab();
    // The initialiser list had only null pointers to give, as the lists did not exist yet. This
    // puts the real ones in before any handler can pass connections_ to the run.
    connections_ = ConnectionControls({ ui_.portList, ui_.modelList, &run_ });
    wireHandlers();
    wireRunState();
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
    // Runs in the destructor's body, while the child controls are alive: the settings are read
    // from them, and QWidget's own destructor deletes them afterwards.
    guarded([this] { shutDown(); });
}

// Controls sit at fixed places on the page, outside any layout. They are connected later, so the
// texts given here do not reach the run's state.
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
    // The two large displays begin in the palette's text colour and keep it until a change arrives
    // that carries a colour of its own.
    const QColor windowText = palette().color(QPalette::WindowText);
    ui_.lastEdgeEdit
        = makeDisplay(page, { 521, 6, 296, 124 }, kDisplaysStartingText.toString(), 96, windowText);
    ui_.lastRelayEdit
        = makeDisplay(page, { 0, 135, 817, 241 }, kDisplaysStartingText.toString(), 189, windowText);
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
    // The starting texts 2.0 here and 1.0 for the width repeat the values set in startUp and the
    // fallbacks handed to readScale; keep the three places the same.
    ui_.textScaleEdit = makeEdit(page, { 625, 13, 42, 22 }, QStringLiteral("2.0"));
    ui_.textScaleEdit->setAlignment(Qt::AlignRight);
    ui_.widthScaleLabel = makeLabel(page, { 673, 16 }, QStringLiteral("GridWidth Scale"));
    ui_.widthScaleEdit = makeEdit(page, { 765, 14, 42, 22 }, QStringLiteral("1.0"));
    ui_.widthScaleEdit->setAlignment(Qt::AlignRight);
    ui_.commentFileEdit = makeEdit(page, { 3, 42, 669, 22 }, QString());
    ui_.generateNumbersButton = makeButton(page, { 678, 41, 129, 25 }, QStringLiteral("デバイス番号作成"));
    // In the free room of the top row, between the save button and "Text Scale".
    ui_.importListButton = makeButton(page, { 319, 11, 150, 25 }, QStringLiteral("I/Oリスト読み込み…"));
    // A dropped file takes the same way as one chosen with the button, so the importer's refusal
    // of a second import holds for both.
    new FileDrop(page, [this](const QString &fileName) { guarded([&] { importList(fileName); }); });

    ui_.commentGrid = new QTableView(page);
    // Its designed size (822 x 655) runs past the tab's edges and hides the last rows and
    // the ends of the scroll bars; it reaches to the tab's edges at every window size.
    fillToBottomRight(ui_.commentGrid, { 3, 72 }, 3);
    // The grid is a view on the run's own table: an edit in a cell changes the data that is saved
    // and compared, with no copy in between.
    ui_.commentGrid->setModel(&run_.commentTable());
    ui_.commentGrid->setItemDelegate(new CommentCellDelegate(ui_.commentGrid));
    ui_.commentGrid->verticalHeader()->hide();
    ui_.commentGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui_.commentGrid->verticalHeader()->setDefaultSectionSize(24);
    // Fixed keeps the user from dragging the columns, whose widths come from the code: 64 for the
    // first, the width scale for the second. resizeSection still works in this mode.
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
    // The loop below does not test for null, so each control listed must exist by now. A control
    // added to the window gets its entry here.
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
        { ui_.commentGrid, "commentGrid" }, { ui_.numberDialog, "numberDialog" } };
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1StringView(name));
}

// The page goes behind the window's own three tabs, and the tab widget becomes its parent and so
// its owner.
void MainWindow::addPage(QWidget *page, const QString &caption)
{
    ui_.tabs->addTab(page, caption);
}

void MainWindow::showPageCaption(QWidget *page, const QString &caption, const QColor &colour)
{
    // Looked up from the page at each call, so callers need not know an index and the order of the
    // tabs may change.
    const int index = ui_.tabs->indexOf(page);
    ui_.tabs->setTabText(index, caption);
    ui_.tabs->tabBar()->setTabTextColor(index, colour);
}

// Connects what the user does to the methods that carry it out. onSignal wraps a handler in the
// error guard; callbacks that are no signals, such as the grid's drawing and its keys, call
// guarded themselves.
void MainWindow::wireHandlers()
{
    onSignal(ui_.invertButton, &QPushButton::clicked, [this] { run_.invertSelected(); });
    onSignal(ui_.openButton, &QPushButton::clicked, [this] { run_.open(connections_); });
    onSignal(ui_.closeButton, &QPushButton::clicked, [this] { run_.close(connections_); });
    onSignal(ui_.textScaleEdit, &QLineEdit::textChanged, [this] { applyTextScale(); });
    onSignal(ui_.widthScaleEdit, &QLineEdit::textChanged, [this] { applyWidthScale(); });
    wireStepButtons();
    onSignal(ui_.monitorGrid, &MonitorGrid::cellClicked, [this] { selectClickedRelay(); });
    // The grid calls this for a cell it has to draw, so the look is worked out from the state at
    // that moment instead of being stored per cell.
    ui_.monitorGrid->setDrawCell([this](QPainter &painter, int column, int row, const QRect &rect) {
        guarded([&] { drawMonitorCell(painter, column, row, rect); });
    });
    onSignal(ui_.loadCommentsButton, &QPushButton::clicked, [this] { loadComments(); });
    onSignal(ui_.saveCommentsButton, &QPushButton::clicked, [this] { saveComments(); });
    onSignal(ui_.generateNumbersButton, &QPushButton::clicked, [this] { generateNumbers(); });
    onSignal(ui_.importListButton, &QPushButton::clicked, [this] { chooseListToImport(); });
    // The key is passed by reference all the way to commentGridKeyCommand, so that the command can
    // change what the grid goes on with.
    onKeyDown(ui_.commentGrid, [this](int &key, Qt::KeyboardModifiers modifiers) {
        guarded([&] { commentGridKeyDown(key, modifiers); });
    });
    // An undone load gives back the list before it, and with it that list's check.
    connect(&run_.commentTable(), &CommentTable::fileNameRestored, this, [this](const QString &fileName) {
        setTextIfChanged(ui_.commentFileEdit, fileName);
        run_.history().checklist().openList(fileName);
    });
    // The port ended without a press of CLOSE, so the list is released here to let the user choose
    // a port again.
    onSignal(
        &run_.remotePort(), &RemotePort::closedByFailure, [this] { connections_.setPortListEnabled(true); });
    onSignal(ui_.historyTab->logButton, &QPushButton::clicked, [this] { showLog(); });
}

void MainWindow::showLog()
{
    // Made at the first request and kept, so its chosen category survives closing. As a child of
    // this window it is deleted with it. Raising and activating bring forward one that is already
    // open behind others.
    if (!logWindow_)
        logWindow_ = new LogWindow(LogBook::program(), logFolder_, this);
    logWindow_->show();
    logWindow_->raise();
    logWindow_->activateWindow();
}

// The controls show the run's state; those the user sets (or a test, as a user would) set
// it back: the head device, the selected relay, the two boxes of speech and the model.
void MainWindow::wireRunState()
{
    RunState &state = run_.state();
    // Text typed in the box goes to the state, whose signal comes back to showHead. The round ends
    // there, because a QLineEdit given the text it already has emits no textChanged. The selected
    // relay works the same way.
    connect(&state, &RunState::headChanged, this, &MainWindow::showHead);
    onSignal(ui_.headEdit, &QLineEdit::textChanged,
        [this, &state](const QString &text) { state.setHeadText(text); });
    connect(&state, &RunState::selectedChanged, this, &MainWindow::showSelected);
    onSignal(ui_.selectedRelayEdit, &QLineEdit::textChanged,
        [&state](const QString &text) { state.setSelectedText(text); });
    connect(&state, &RunState::lastChangeChanged, this, &MainWindow::showLastChange);
    connect(&state, &RunState::cellWritten, ui_.monitorGrid, &MonitorGrid::setCell);
    connect(&state, &RunState::remoteLineShown, this, &MainWindow::showRemoteLine);
    // monitored_ stays set once monitoring has begun. It keeps the title plain before the first
    // connection, when a status other than monitoring is no news.
    connect(&state, &RunState::linkStatusChanged, this, [this](const LinkStatus &status) {
        if (status.kind == LinkStatus::Kind::Monitoring)
            monitored_ = true;
        showTitle();
    });
    connect(&run_, &Run::cycleCompleted, this, &MainWindow::toggleHeartbeat);
    connect(ui_.speechCheck, &QCheckBox::toggled, &state, &RunState::setSpeech);
    connect(ui_.speakCommentCheck, &QCheckBox::toggled, &state, &RunState::setSpeakComment);
    // The text and the code travel together; the code is the item data that startUp stored with
    // each model.
    connect(ui_.modelList, &QComboBox::currentIndexChanged, this, [this, &state] {
        state.setPlcModel(ui_.modelList->currentText(), ui_.modelList->currentData().toInt());
    });
}

void MainWindow::showHead(const QString &text)
{
    setTextIfChanged(ui_.headEdit, text);
}

// White at every new selection; the inversion's outcome colours it.
void MainWindow::showSelected()
{
    // The colour is set at each call, also when the text stays the same, because an inversion's
    // outcome can arrive for the relay already selected.
    const RunState &state = run_.state();
    setTextIfChanged(ui_.selectedRelayEdit, state.selectedText());
    setTextColour(ui_.selectedRelayEdit, state.inversion() ? inversionColour(*state.inversion()) : kWhite);
}

void MainWindow::showLastChange()
{
    const LastChange &change = run_.state().lastChange();
    setTextIfChanged(ui_.lastRelayEdit, change.relay);
    setTextIfChanged(ui_.lastEdgeEdit, change.edge);
    setTextIfChanged(ui_.lastCommentEdit, shownText(change.comment));
    // A change without a colour replaces the texts and leaves the colour of the one before.
    if (change.colour) {
        setTextColour(ui_.lastRelayEdit, edgeColour(*change.colour));
        setTextColour(ui_.lastEdgeEdit, edgeColour(*change.colour));
    }
}

void MainWindow::showRemoteLine(const QString &line)
{
    ui_.remoteLineLabel->setText(line);
    // The label is in no layout, so it has to be fitted to each new text, or a longer line would
    // be cut at the old width.
    ui_.remoteLineLabel->adjustSize();
}

// Each step button carries its direction and step.
void MainWindow::wireStepButtons()
{
    struct StepButton {
        QToolButton *button;
        Direction direction;
        Step step;
    };
    // Each handler copies its entry: the list and the loop variable are gone by the time a button
    // is clicked.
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

void MainWindow::showSimulatedPlcMark(bool simulated)
{
    simulatedPlc_ = simulated;
    showTitle();
}

// The original's title, with what the window shows besides: the simulated PLC's demo,
// and monitoring that stopped (whatever the boxes say, once they are closed).
void MainWindow::showTitle()
{
    // Built from the bare title each time, so marks do not pile up. With the simulated PLC and
    // monitoring stopped, both follow in this order: first the PLC mark, then the status in
    // brackets.
    QString title = QString::fromUtf16(kTitle);
    if (simulatedPlc_)
        title += QStringLiteral(" (模擬PLC)");
    const LinkStatus &status = run_.state().linkStatus();
    if (monitored_ && status.kind != LinkStatus::Kind::Monitoring)
        title += QStringLiteral(" [%1]").arg(linkStatusText(status.kind));
    setWindowTitle(title);
}

// Both templates are defined in this .cpp, so code elsewhere cannot instantiate them; handlers
// that need them belong here.
template <class Handler> void MainWindow::guarded(Handler &&handler)
{
    runGuarded(dialogs_, std::forward<Handler>(handler));
}

template <class Sender, class Signal, class Handler>
void MainWindow::onSignal(Sender *sender, Signal signal, Handler handler)
{
    connectGuarded(dialogs_, sender, signal, this, std::move(handler));
}

// Used for reading at the start and for writing at the end, so both deal with the same set of
// controls.
SettingsControls MainWindow::settingsControls()
{
    return SettingsControls({ ui_.portList, ui_.modelList, ui_.commentFileEdit, ui_.textScaleEdit,
        ui_.widthScaleEdit, textScale_, widthScale_ });
}

void MainWindow::startUp()
{
    // Set before the column width is worked out below. The settings, read last, can replace both.
    textScale_ = 2.0;
    widthScale_ = 1.0;
    for (QLineEdit *edit : { ui_.commentFileEdit, ui_.lastCommentEdit })
        edit->clear();
    ui_.heartbeatMark->clear();
    ui_.remoteLineLabel->clear();

    ui_.portList->addItems(run_.portEntries(IniFile(settings_.path())));
    // A combo box selects its first entry when filled. -1 takes that back, so no port or model
    // counts as chosen until the settings or the user name one; the model list gets the same
    // below.
    ui_.portList->setCurrentIndex(-1);
    for (const PlcModel &model : kPlcModels)
        ui_.modelList->addItem(QString::fromUtf16(model.text), model.code);
    ui_.modelList->setCurrentIndex(-1);

    // Row 0 holds the column numbers, one less than the grid's own column: column 1 shows 0,
    // column 2 shows 1. The corner cell has the letter.
    ui_.monitorGrid->setCell(0, 0, QStringLiteral("R"));
    for (int column = 1; column < MonitorGrid::kColumns; ++column)
        ui_.monitorGrid->setCell(column, 0, QString::number(column - 1));
    // The state wrote its row labels before the window was connected to cellWritten, so they are
    // fetched once here; later ones arrive by that signal.
    for (int row = 1; row < MonitorGrid::kRows; ++row)
        ui_.monitorGrid->setCell(0, row, run_.state().cell(0, row));

    applyCommentColumnWidth();
    // Row 0 of the table is its heading, so devices begin at row 1, the row saveComments looks at.
    run_.commentTable().setCell(0, 0, QStringLiteral(" デバイス"));
    run_.commentTable().setCell(1, 0, QStringLiteral(" コメント"));

    SettingsControls settings = settingsControls();
    // Read last: a remembered port or model can be selected only once the lists hold their
    // entries, and the wired handlers then carry the values on.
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
    // Show events come again whenever a hidden window returns, but the question belongs to the
    // first. The flag is set before asking, since a dialog can run its own event loop and let
    // another show event in.
    shown_ = true;
    guarded([this] { offerLastCommentFile(); });
}

void MainWindow::offerLastCommentFile()
{
    const QString fileName = ui_.commentFileEdit->text();
    if (!commentFileExists(fileName))
        return;
    // Yes loads the file. No leads to the second question: yes there empties the box, and as the
    // settings are written from it, the next start has no name to offer; no keeps the name, and
    // the question returns next time.
    if (dialogs_.askYesNo(reloadQuestion(fileName))) {
        loadCommentsFrom(fileName);
        return;
    }
    if (dialogs_.askYesNo(forgetQuestion(fileName)))
        setTextIfChanged(ui_.commentFileEdit, QString());
}

// The PLC link and the port end first; the settings, the window's size with them, are
// written once, last.
void MainWindow::shutDown()
{
    run_.end();
    // A maximized window's size() is that of the screen, so the normal size is stored beside the
    // flag. A window of 828 x 728 maximized on a 1920 x 1080 screen is kept as 828 x 728,
    // maximized. If no valid normal geometry is known, size() is used after all.
    const QRect normal = normalGeometry();
    Settings(settings_.path())
        .write(settingsControls(),
            windowPlacementEntries(
                { isMaximized() && normal.isValid() ? normal.size() : size(), isMaximized() }));
}

// Flips once per completed cycle, so a blinking mark means the cycles go on and a still one that
// they have stopped. startUp leaves it empty, and the first cycle makes it appear.
void MainWindow::toggleHeartbeat()
{
    QLabel *mark = ui_.heartbeatMark;
    mark->setText(mark->text().isEmpty() ? QStringLiteral("■") : QString());
}

void MainWindow::applyTextScale()
{
    // Runs at each keystroke, half-typed numbers included, which is why readScale is given a value
    // to fall back on. The update only asks for a repaint; the font follows in monitorFont when
    // the cells are drawn.
    textScale_ = readScale(ui_.textScaleEdit->text(), 2.0);
    ui_.monitorGrid->update();
}

void MainWindow::applyWidthScale()
{
    widthScale_ = readScale(ui_.widthScaleEdit->text(), 1.0);
    // The width has to be set explicitly, as the column is fixed and does not follow the scale by
    // itself.
    applyCommentColumnWidth();
    ui_.commentGrid->viewport()->update();
}

void MainWindow::applyCommentColumnWidth()
{
    ui_.commentGrid->horizontalHeader()->resizeSection(1, commentColumnWidth(widthScale_));
}

// A step at its limit gives the text shown: the state says nothing, and no head change runs.
void MainWindow::stepHead(Direction direction, Step step)
{
    // The step starts from the state's head, not from the text in the box, and goes back as text
    // through the same setter that typing uses.
    const RelayNumber head = run_.state().head();
    run_.state().setHeadText(
        relayText(direction == Direction::Up ? headUp(head, step) : headDown(head, step)));
}

void MainWindow::stepSelected(Direction direction, Step step)
{
    const RelayNumber selected = run_.state().selected();
    selectRelay(direction == Direction::Up ? selectedUp(selected, step) : selectedDown(selected, step));
}

void MainWindow::selectClickedRelay()
{
    // The cell's relay depends on the head shown at the moment of the click: the same cell means
    // another relay after the head has moved.
    const RelayNumber head = run_.state().head();
    selectRelay(cellRelay(head, ui_.monitorGrid->currentColumn(), ui_.monitorGrid->currentRow()));
}

// Steps and clicks meet here and set the selection as text, just as typing in the box does, so the
// state has one way in for all three.
void MainWindow::selectRelay(RelayNumber relay)
{
    run_.state().setSelectedText(relayText(relay));
}

void MainWindow::drawMonitorCell(QPainter &painter, int column, int row, const QRect &rect)
{
    const RunState &state = run_.state();
    const MonitorTexts texts { state.headText(), state.lastChange().relay, state.lastChange().edge };
    const CellLook look = monitorCellLook(column, row, ui_.monitorGrid->cell(column, row), texts);
    paintMonitorCell(painter, rect, look, monitorFont());
}

const QFont &MainWindow::monitorFont()
{
    // The font is kept by its height and not by the scale: it is built anew only when the height
    // differs, instead of for each cell of a repaint. The reference returned stays good, but its
    // font changes with the scale.
    const int height = monitorFontHeight(textScale_);
    if (height != monitorFontHeight_) {
        monitorFont_ = fontWithCellHeight(uiFont(12), height);
        monitorFontHeight_ = height;
    }
    return monitorFont_;
}

// The check follows the comment file: the one kept for it comes back.
void MainWindow::loadCommentsFrom(const QString &fileName)
{
    // The table is read first because the reading yields the digest the check is opened with. If
    // it throws, the check stays with the list it had. The I/O list is refreshed last, when table
    // and check both belong to the new file.
    const QString digest = readCommentFile(run_.commentTable(), fileName);
    run_.history().checklist().openList(fileName, digest);
    run_.refreshIoList();
}

void MainWindow::saveCommentsTo(const QString &fileName)
{
    // The check hears of the new name and digest only after the file is written, so a save that
    // throws leaves it as it was.
    const QString digest = saveCommentFile(run_.commentTable(), fileName);
    run_.history().checklist().listSaved(fileName, digest);
}

void MainWindow::loadComments()
{
    const QString fileName = dialogs_.chooseOpenFile(
        fileFolder(ui_.commentFileEdit->text()), QString::fromUtf16(kCommentFileFilter));
    if (fileName.isEmpty())
        return;
    // Undoing the load gives back the name before it, so that the next start offers that.
    const CommentTable::UndoableEdit edit(run_.commentTable());
    // The edit object lives to the end of the function, so the noted name and the loaded rows fall
    // into one undo step. Loading the same file again notes nothing, as the name does not change.
    if (fileName != ui_.commentFileEdit->text())
        run_.commentTable().noteFileNameBefore(ui_.commentFileEdit->text());
    setTextIfChanged(ui_.commentFileEdit, fileName);
    loadCommentsFrom(fileName);
}

void MainWindow::saveComments()
{
    // Column 0 of row 1 is the first device. When it is empty the method ends without opening a
    // dialog.
    if (run_.commentTable().cell(0, 1).isEmpty())
        return;
    const QString chosen = dialogs_.chooseSaveFile(
        fileFolder(ui_.commentFileEdit->text()), QString::fromUtf16(kCommentFileFilter));
    if (chosen.isEmpty())
        return;
    // The extension is completed before the test for an existing file, so that the overwrite
    // question is about the file that will really be written.
    const QString fileName = withDefaultExtension(chosen);
    if (commentFileExists(fileName) && !dialogs_.askYesNo(QString::fromUtf16(kOverwriteQuestion)))
        return;
    saveCommentsTo(fileName);
    // Shown after the save has succeeded; if it throws, the box keeps the earlier name, and so do
    // the settings.
    setTextIfChanged(ui_.commentFileEdit, fileName);
}

void MainWindow::importList(const QString &fileName)
{
    // Returns before the file has been read. A reading error therefore reaches the user through
    // the importer's own box and not through the guard around this call.
    importer_.start(fileName);
}

void MainWindow::chooseListToImport()
{
    // The text before the bar is the caption, the patterns after it are separated by semicolons.
    // The filter concerns this dialog alone; a dropped file does not pass through it.
    const QString fileName = dialogs_.chooseOpenFile(fileFolder(ui_.commentFileEdit->text()),
        QStringLiteral("I/Oリスト (*.xlsx *.ods *.csv *.txt)|*.xlsx;*.ods;*.csv;*.txt"));
    if (!fileName.isEmpty())
        importList(fileName);
}

void MainWindow::generateNumbers()
{
    generateDeviceNumbers(*ui_.numberDialog, run_.commentTable());
}

void MainWindow::commentGridKeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    commentGridKeyCommand(*ui_.commentGrid, run_.commentTable(), key, modifiers);
}

} // namespace orvanel
