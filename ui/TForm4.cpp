/*
 * Builds the main window and turns its clicks, keys, timer ticks and received lines into calls on
 * the monitor, the link, the remote commands and the comment table. The constructor lays out the
 * tabs, connects the handlers and then has FormCreate fill the lists and restore the settings;
 * FormShow follows at the first show, and FormDestroy writes the settings back. The boxes hold
 * shared state: Edit1 the head relay, Edit4 the selected relay and Edit5 the comment file's name,
 * and the handlers read them afresh. Small view objects give the other parts access to the
 * widgets.
 */
#include "ui/TForm4.h"

#include "comments/CommentFile.h"
#include "core/Dialogs.h"
#include "core/ErrorReport.h"
#include "core/IniFile.h"
#include "core/Scales.h"
#include "monitor/Inversion.h"
#include "plc/ModelList.h"
#include "plc/PlcAccess.h"
#include "remote/RemotePort.h"
#include "speech/VoiceHolder.h"
#include "ui/Colours.h"
#include "ui/CommentGridAccess.h"
#include "ui/ConnectionControls.h"
#include "ui/ControlBuilders.h"
#include "ui/GridPainter.h"
#include "ui/GuardedSignals.h"
#include "ui/HistoryTab.h"
#include "ui/LinkControl.h"
#include "ui/MonitorControls.h"
#include "ui/RemoteControls.h"
#include "ui/SettingsControls.h"
#include "ui/SpeechControls.h"
#include "ui/TForm5.h"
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
// The pause between the end of one monitor cycle and the start of the next, as Timer1Timer stops
// the timer while it works.
constexpr int kTimerIntervalMs = 250;
constexpr int kIoListDelayMs = 300;
constexpr char16_t kTitle[] = u"Orvanel Ver. 2019.03.13";

} // namespace

TForm4::TForm4(PlcAccess &plc, RemotePort &port, LinkControl &links, Dialogs &dialogs,
    SettingsLocation settings, QWidget *parent)
    : QWidget(parent)
    , ApdComPort1(port)
    , DBCommManager1(plc)
    , dialogs_(dialogs)
    , settings_(std::move(settings))
    , links_(links)
    , history_(defaultHistoryFolder())
    , monitor_(plc, StringGrid2Cells)
    , remote_(plc, monitor_.state())
{
    setWindowTitle(QString::fromUtf16(kTitle));
    setFont(uiFont(12));
    resize(kClientWidth, kClientHeight);
    // Without a screen there is no area to centre in, and the window stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral(" I/O チェック"));
    PageControl1->addTab(TabSheet2, QStringLiteral(" コメント"));
    TabSheet3 = new HistoryTab(history_, dialogs_);
    PageControl1->addTab(TabSheet3, QStringLiteral(" 履歴"));
    PageControl1->setGeometry(rect());

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTimerIntervalMs);

    buildIoTab();
    buildCommentTab();
    wireHandlers();
    wireHistory();
    // Comes after the wiring, so a scale text that changes while the settings are read already
    // reaches Edit7Change or Edit8Change.
    guarded([this] { FormCreate(); });
    // The device-number dialog comes after the window and stays hidden until needed.
    Form5 = new TForm5(this);
}

// FormDestroy has to run in this body, while the widgets still exist, because the settings are
// written from their texts. QWidget deletes its children only afterwards.
TForm4::~TForm4()
{
    // The dialog goes first, then the window's own end.
    delete Form5;
    Form5 = nullptr;
    guarded([this] { FormDestroy(); });
}

// The controls stand at fixed pixel places (left, top, width, height) on a page without a layout,
// so a larger window leaves them where they are. The handlers are not connected yet, so the
// starting texts set off nothing.
void TForm4::buildIoTab()
{
    QWidget *page = TabSheet1;
    CheckBox1 = new QCheckBox(QStringLiteral("音声"), page);
    CheckBox1->setGeometry(14, 3, 51, 17);
    CheckBox2 = new QCheckBox(QStringLiteral("コメント"), page);
    CheckBox2->setGeometry(14, 22, 67, 17);
    ComboBox2 = makeList(page, { 87, 6, 106, 24 });
    Label2 = makeLabel(page, { 202, -2 }, QStringLiteral("■"));
    Label2->setFont(uiFont(24, true));
    Label2->adjustSize();
    setTextColour(Label2, kHeartbeatGreen);
    ComboBox1 = makeList(page, { 230, 6, 204, 24 });
    Button2 = makeButton(page, { 440, 6, 75, 27 }, QStringLiteral("OPEN"));
    Button3 = makeButton(page, { 440, 39, 75, 29 }, QStringLiteral("CLOSE"));
    Label1 = makeLabel(page, { 14, 50 }, QStringLiteral("先頭デバイス"));
    Edit1 = makeReadOnlyBox(page, { 87, 40, 137, 37 }, QStringLiteral("0000"), 24);
    // The numbers in the button names do not follow the steps: 2 and 4 move the head by 10000, 1
    // and 3 by 1000. The click handlers tell them apart by the sender, so a swapped label would no
    // longer match its step.
    SpeedButton2 = makeStepButton(page, { 230, 39, 49, 29 }, QStringLiteral("+10000"), kRed);
    SpeedButton4 = makeStepButton(page, { 281, 39, 49, 29 }, QStringLiteral("-10000"), kBlue);
    SpeedButton1 = makeStepButton(page, { 332, 39, 49, 29 }, QStringLiteral("+1000"), kRed);
    SpeedButton3 = makeStepButton(page, { 383, 39, 49, 29 }, QStringLiteral("-1000"), kBlue);
    Label5 = makeLabel(page, { 230, 79 }, QString());
    // It shows what a remote peer sent: text, never markup.
    Label5->setTextFormat(Qt::PlainText);
    setTextColour(Label5, kSilver);
    Edit4 = makeDisplay(page, { 0, 79, 224, 53 }, QStringLiteral("0500"), 37, kWhite);
    SpeedButton7 = makeStepButton(page, { 230, 100, 49, 29 }, QStringLiteral("+100"), kRed);
    SpeedButton8 = makeStepButton(page, { 281, 100, 49, 29 }, QStringLiteral("-100"), kBlue);
    SpeedButton5 = makeStepButton(page, { 332, 99, 49, 29 }, QStringLiteral("+1"), kRed);
    SpeedButton6 = makeStepButton(page, { 383, 99, 49, 29 }, QStringLiteral("-1"), kBlue);
    Button1 = makeButton(page, { 440, 79, 75, 53 }, QStringLiteral("反転"));
    const QColor windowText = palette().color(QPalette::WindowText);
    Edit3 = makeDisplay(page, { 521, 6, 296, 124 }, QStringLiteral("Edit2"), 96, windowText);
    Edit2 = makeDisplay(page, { 0, 135, 817, 241 }, QStringLiteral("Edit2"), 189, windowText);
    Edit6 = makeDisplay(page, { 0, 373, 817, 38 }, QString(), 19, kWhite);
    StringGrid1 = new MonitorGrid(page);
    StringGrid1->setGeometry(0, 415, 817, 283);
}

void TForm4::buildCommentTab()
{
    QWidget *page = TabSheet2;
    Button4 = makeButton(page, { 3, 11, 153, 25 }, QStringLiteral("コメントファイル読み込み"));
    Button5 = makeButton(page, { 162, 11, 151, 25 }, QStringLiteral("コメントファイル保存"));
    Label3 = makeLabel(page, { 561, 16 }, QStringLiteral("Text Scale"));
    // The starting texts of the two scale boxes agree with the values FormCreate gives the scales;
    // change them together.
    Edit7 = makeEdit(page, { 625, 13, 42, 22 }, QStringLiteral("2.0"));
    Edit7->setAlignment(Qt::AlignRight);
    Label4 = makeLabel(page, { 673, 16 }, QStringLiteral("GridWidth Scale"));
    Edit8 = makeEdit(page, { 765, 14, 42, 22 }, QStringLiteral("1.0"));
    Edit8->setAlignment(Qt::AlignRight);
    Edit5 = makeEdit(page, { 3, 42, 669, 22 }, QString());
    Button6 = makeButton(page, { 678, 41, 129, 25 }, QStringLiteral("デバイス番号作成"));

    StringGrid2 = new QTableView(page);
    StringGrid2->setGeometry(3, 72, 822, 655);
    // The view does not own its model; the table is a member of the window and is also read
    // without the view. The column widths below need it set, since a header without sections
    // ignores resizeSection.
    StringGrid2->setModel(&StringGrid2Cells);
    StringGrid2->setItemDelegate(new CommentCellDelegate(StringGrid2));
    StringGrid2->verticalHeader()->hide();
    StringGrid2->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid2->verticalHeader()->setDefaultSectionSize(24);
    StringGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid2->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid2->horizontalHeader()->setHighlightSections(false);
    // The header row is no cell: a click on it selects nothing.
    StringGrid2->horizontalHeader()->setSectionsClickable(false);
    StringGrid2->setCornerButtonEnabled(false);
    // Only the device column gets its width here; the comment column's depends on the scale and is
    // set by applyCommentColumnWidth.
    StringGrid2->horizontalHeader()->resizeSection(0, 64);
    StringGrid2->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    StringGrid2->setWordWrap(false);
}

void TForm4::wireHandlers()
{
    onSignal(Timer1, &QTimer::timeout, [this] { Timer1Timer(); });
    onSignal(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    onSignal(Button2, &QPushButton::clicked, [this] { Button2Click(); });
    onSignal(Button3, &QPushButton::clicked, [this] { Button3Click(); });
    onSignal(Edit1, &QLineEdit::textChanged, [this] { Edit1Change(); });
    onSignal(Edit7, &QLineEdit::textChanged, [this] { Edit7Change(); });
    onSignal(Edit8, &QLineEdit::textChanged, [this] { Edit8Change(); });
    // One handler serves both buttons of a kind. The button is captured by value, because the loop
    // variable is gone by the time of a click.
    for (QToolButton *button : { SpeedButton1, SpeedButton2 })
        onSignal(button, &QToolButton::clicked, [this, button] { SpeedButton1Click(button); });
    for (QToolButton *button : { SpeedButton3, SpeedButton4 })
        onSignal(button, &QToolButton::clicked, [this, button] { SpeedButton3Click(button); });
    for (QToolButton *button : { SpeedButton7, SpeedButton5 })
        onSignal(button, &QToolButton::clicked, [this, button] { SpeedButton7Click(button); });
    for (QToolButton *button : { SpeedButton8, SpeedButton6 })
        onSignal(button, &QToolButton::clicked, [this, button] { SpeedButton8Click(button); });
    onSignal(StringGrid1, &MonitorGrid::cellClicked, [this] { StringGrid1Click(); });
    // The grid calls this while it paints, outside the signals that onSignal covers, so the
    // drawing needs a guard of its own.
    StringGrid1->setDrawCell([this](QPainter &painter, int column, int row, const QRect &rect) {
        guarded([&] { StringGrid1DrawCell(painter, column, row, rect); });
    });
    onSignal(Button4, &QPushButton::clicked, [this] { Button4Click(); });
    onSignal(Button5, &QPushButton::clicked, [this] { Button5Click(); });
    onSignal(Button6, &QPushButton::clicked, [this] { Button6Click(); });
    onKeyDown(StringGrid2,
        [this](int &key, Qt::KeyboardModifiers shift) { guarded([&] { StringGrid2KeyDown(key, shift); }); });
    // Raw bytes from the port go to the line detector, and only what it reports as a line goes on
    // to the remote commands.
    connect(&ApdComPort1, &RemotePort::bytesReceived, &ApdDataPacket1, &LineDetector::feed);
    onSignal(&ApdDataPacket1, &LineDetector::lineReceived,
        [this](const QByteArray &line) { ApdDataPacket1StringPacket(line); });
    // Makes the port list usable again after a failure, so that a port can be chosen without
    // pressing CLOSE first.
    onSignal(&ApdComPort1, &RemotePort::closedByFailure,
        [this] { connectionControls().setPortListEnabled(true); });
}

void TForm4::wireHistory()
{
    monitor_.setObserver(&history_);
    // The box comes after the cycle, which goes on meanwhile.
    connect(
        &history_, &HistoryRecorder::fileFailed, this,
        [this](const QString &message) { dialogs_.showInformation(message); }, Qt::QueuedConnection);
    // Each change of the table starts the timer anew, so a run of changes gives one refresh, 300
    // ms after the last. Changes at 0, 100 and 200 ms lead to a single refresh at about 500 ms.
    ioListTimer_ = new QTimer(this);
    ioListTimer_->setSingleShot(true);
    ioListTimer_->setInterval(kIoListDelayMs);
    onSignal(ioListTimer_, &QTimer::timeout, [this] { refreshIoList(); });
    const auto tableChanged = [this] { ioListTimer_->start(); };
    connect(&StringGrid2Cells, &QAbstractItemModel::dataChanged, this, tableChanged);
    connect(&StringGrid2Cells, &QAbstractItemModel::modelReset, this, tableChanged);
    connect(&StringGrid2Cells, &QAbstractItemModel::rowsInserted, this, tableChanged);
    connect(&StringGrid2Cells, &QAbstractItemModel::rowsRemoved, this, tableChanged);
}

// The comment table's rows as the checklist's I/O list.
void TForm4::refreshIoList()
{
    std::vector<IoListRow> rows;
    rows.reserve(std::size_t(StringGrid2Cells.rowCount()));
    // Row 0 holds the headings that FormCreate writes, so the devices start at row 1. A table with
    // the headings alone gives an empty list.
    for (int row = 1; row < StringGrid2Cells.rowCount(); ++row)
        rows.push_back({ StringGrid2Cells.cell(0, row), StringGrid2Cells.cell(1, row) });
    history_.checklist().setIoList(rows);
}

// Builds the title from the constant each time, so repeated calls do not add the mark twice and
// false takes it away.
void TForm4::showSimulatedPlcMark(bool simulated)
{
    const QString title = QString::fromUtf16(kTitle);
    setWindowTitle(simulated ? title + QStringLiteral(" (模擬PLC)") : title);
}

template <class Handler> void TForm4::guarded(Handler &&handler)
{
    runGuarded(dialogs_, std::forward<Handler>(handler));
}

template <class Sender, class Signal, class Handler>
void TForm4::onSignal(Sender *sender, Signal signal, Handler handler)
{
    connectGuarded(dialogs_, sender, signal, this, std::move(handler));
}

MonitorControls TForm4::monitorControls()
{
    return MonitorControls({ Edit1, Edit2, Edit3, Edit6, StringGrid1, Label2 });
}

ConnectionControls TForm4::connectionControls()
{
    return ConnectionControls({ ComboBox2, ComboBox1, Timer1, &ApdDataPacket1 });
}

// Edit1 serves as the head box and Edit2 as the last change's relay. A head set by a remote
// command therefore takes the same way as a click on a step button: through Edit1's textChanged.
RemoteControls TForm4::remoteControls()
{
    return RemoteControls({ ComboBox1, Edit1, Edit2, Label5, &StringGrid2Cells, &ApdComPort1 });
}

SpeechControls TForm4::speechControls()
{
    return SpeechControls({ this, StringGrid1, CheckBox1, CheckBox2, Edit2, Edit6, Edit3 });
}

// The scales go in by reference, so the view must not outlive the window.
SettingsControls TForm4::settingsControls()
{
    return SettingsControls({ ComboBox2, ComboBox1, Edit5, Edit7, Edit8, GB_SgTextScale, GB_SgWidthScale });
}

// Sets the scales before the column width that depends on them, and fills the lists before the
// settings are read, because an entry can only be selected in a list that already has it.
void TForm4::FormCreate()
{
    GB_SgTextScale = 2.0;
    GB_SgWidthScale = 1.0;
    for (QLineEdit *edit : { Edit5, Edit6 })
        edit->clear();
    Label2->clear();
    Label5->clear();

    ComboBox2->addItems(links_.portEntries(IniFile(settings_.path())));
    // A combo box selects its first entry when entries are added to an empty list; -1 undoes this,
    // so that nothing looks chosen before the settings or the user choose.
    ComboBox2->setCurrentIndex(-1);
    // The shown text and the model's code are stored together, so the code can be had from the
    // entry without searching the table again.
    for (const PlcModel &model : kPlcModels)
        ComboBox1->addItem(QString::fromUtf16(model.text), model.code);
    ComboBox1->setCurrentIndex(-1);

    StringGrid1->setCell(0, 0, QStringLiteral("R"));
    // Column 0 holds the row headings, so column 1 is headed 0, column 2 is headed 1 and so on.
    for (int column = 1; column < MonitorGrid::kColumns; ++column)
        StringGrid1->setCell(column, 0, QString::number(column - 1));
    // Each row stands for a hundred: row 1 is headed with relay 0, row 2 with 100, row 3 with 200.
    for (int row = 1; row < MonitorGrid::kRows; ++row)
        StringGrid1->setCell(0, row, relayText(RelayNumber(row - 1) * 100));

    applyCommentColumnWidth();
    StringGrid2Cells.setCell(0, 0, QStringLiteral(" デバイス"));
    StringGrid2Cells.setCell(1, 0, QStringLiteral(" コメント"));

    SettingsControls settings = settingsControls();
    Settings(settings_.path()).read(settings);
    createVoice();
}

void TForm4::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tabs fill the window at any size; the controls on them keep their places.
    PageControl1->setGeometry(rect());
}

void TForm4::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window gets a show event each time it is shown again, but the questions of FormShow
    // belong to the start only. The flag is set before they are asked, since their boxes run an
    // event loop in which another show event may arrive.
    if (shown_)
        return;
    shown_ = true;
    guarded([this] { FormShow(); });
}

// Acts on the file name the settings left in Edit5; with no such file nothing is asked. Yes to the
// first question loads the file. No leads to the second, where Yes empties the box and No keeps
// the name for the next start.
void TForm4::FormShow()
{
    const QString fileName = Edit5->text();
    if (!commentFileExists(fileName))
        return;
    if (dialogs_.askYesNo(reloadQuestion(fileName))) {
        ReadCommentFile(fileName);
        return;
    }
    if (dialogs_.askYesNo(forgetQuestion(fileName)))
        setTextIfChanged(Edit5, QString());
}

void TForm4::FormDestroy()
{
    links_.shutdown();
    Settings(settings_.path()).write(settingsControls());
}

void TForm4::Timer1Timer()
{
    // Stopped during the cycle, so that no tick arrives while a cycle or a box it opened is still
    // running. The restart is the last step of the guarded work: when an earlier step throws, the
    // timer stays stopped and the same failure does not come back every 250 ms.
    Timer1->stop();
    runInformationGuarded(dialogs_, [this] {
        MonitorControls monitorView = monitorControls();
        // The cycle updates the displays first; the speech step then reads the last change from
        // those same boxes, so the order matters.
        const bool changed = monitor_.run(monitorView);
        SpeechControls speechView = speechControls();
        speakLastChange(changed, speechView, readyVoice());
        Timer1->start();
    });
}

void TForm4::Button1Click()
{
    runInformationGuarded(dialogs_, [this] {
        // The colour of Edit4 shows how the inversion went and stays until selectRelay makes it
        // white again. Without an outcome the colour is left alone.
        if (const auto outcome = invertSelectedRelay(DBCommManager1, Edit4->text()))
            setTextColour(Edit4, inversionColour(*outcome));
    });
}

void TForm4::Button2Click()
{
    ConnectionControls view = connectionControls();
    links_.open(view);
    // open hands nothing back here, so the link itself is asked; the monitor hears of an opening
    // only when there is an active link.
    if (DBCommManager1.Active())
        monitor_.linkOpened();
}

void TForm4::Button3Click()
{
    ConnectionControls view = connectionControls();
    links_.close(view);
}

// Whatever changes the head, a step button or a remote command, ends up here through the box's
// text, so the monitor needs to be told in this one place.
void TForm4::Edit1Change()
{
    MonitorControls view = monitorControls();
    monitor_.headChanged(view);
}

void TForm4::Edit7Change()
{
    GB_SgTextScale = readScale(Edit7->text(), 2.0);
    // Only asks for a repaint; the new font is made when the next cell is drawn and monitorFont
    // sees the changed height.
    StringGrid1->update();
}

void TForm4::Edit8Change()
{
    GB_SgWidthScale = readScale(Edit8->text(), 1.0);
    applyCommentColumnWidth();
    StringGrid2->viewport()->update();
}

void TForm4::applyCommentColumnWidth()
{
    StringGrid2->horizontalHeader()->resizeSection(1, commentColumnWidth(GB_SgWidthScale));
}

void TForm4::SpeedButton1Click(QObject *sender)
{
    // For the head, Small is the button marked +1000 and Large the one marked +10000.
    const Step step = sender == SpeedButton1 ? Step::Small : Step::Large;
    // The head is not passed on from here: the changed text of Edit1 calls Edit1Change, which
    // tells the monitor.
    setTextIfChanged(Edit1, relayText(headUp(readRelayNumber(Edit1->text()), step)));
}

void TForm4::SpeedButton3Click(QObject *sender)
{
    const Step step = sender == SpeedButton3 ? Step::Small : Step::Large;
    setTextIfChanged(Edit1, relayText(headDown(readRelayNumber(Edit1->text()), step)));
}

void TForm4::SpeedButton7Click(QObject *sender)
{
    // The same two step names mean other amounts for the selected relay: Large is the button
    // marked +100, Small the one marked +1.
    const Step step = sender == SpeedButton7 ? Step::Large : Step::Small;
    selectRelay(selectedUp(readRelayNumber(Edit4->text()), step));
}

void TForm4::SpeedButton8Click(QObject *sender)
{
    const Step step = sender == SpeedButton8 ? Step::Large : Step::Small;
    selectRelay(selectedDown(readRelayNumber(Edit4->text()), step));
}

void TForm4::StringGrid1Click()
{
    const RelayNumber head = readRelayNumber(Edit1->text());
    // The grid shows relays counted from the head, so the clicked cell names a relay only together
    // with Edit1: the same cell gives another relay once the head has moved.
    selectRelay(cellRelay(head, StringGrid1->currentColumn(), StringGrid1->currentRow()));
}

// The common end of the step buttons and the grid click. White takes away the colour of an earlier
// inversion, which belonged to the relay selected before.
void TForm4::selectRelay(RelayNumber relay)
{
    setTextIfChanged(Edit4, relayText(relay));
    setTextColour(Edit4, kWhite);
}

void TForm4::StringGrid1DrawCell(QPainter &painter, int column, int row, const QRect &rect)
{
    // Read from the boxes for each cell, so a cell is drawn to match the head and the last change
    // as they are shown now.
    const MonitorTexts texts { Edit1->text(), Edit2->text(), Edit3->text() };
    const CellLook look = monitorCellLook(column, row, StringGrid1->cell(column, row), texts);
    paintMonitorCell(painter, rect, look, monitorFont());
}

// Runs for each cell drawn, so the font is kept and made again only when the scale gives another
// height. The reference is to the member, whose value the next change of scale replaces.
const QFont &TForm4::monitorFont()
{
    const int height = monitorFontHeight(GB_SgTextScale);
    if (height != monitorFontHeight_) {
        monitorFont_ = fontWithCellHeight(uiFont(12), height);
        monitorFontHeight_ = height;
    }
    return monitorFont_;
}

void TForm4::ApdDataPacket1StringPacket(const QByteArray &line)
{
    RemoteControls view = remoteControls();
    remote_.handleLine(view, line);
}

QString TForm4::GetDeviceComment(const QString &devStr) const
{
    return StringGrid2Cells.GetDeviceComment(devStr);
}

void TForm4::ReadCommentFile(const QString &FileName)
{
    readCommentFile(StringGrid2Cells, FileName);
}

void TForm4::SaveCommentFile(const QString &FileName)
{
    saveCommentFile(StringGrid2Cells, FileName);
}

void TForm4::Button4Click()
{
    const QString fileName
        = dialogs_.chooseOpenFile(fileFolder(Edit5->text()), QString::fromUtf16(kCommentFileFilter));
    // An empty name means the user cancelled, or that asking has stopped; table and file name then
    // stay as they are.
    if (fileName.isEmpty())
        return;
    setTextIfChanged(Edit5, fileName);
    ReadCommentFile(fileName);
}

void TForm4::Button5Click()
{
    // An empty device in the first row below the headings counts as an empty table, and no file is
    // written.
    if (StringGrid2Cells.cell(0, 1).isEmpty())
        return;
    const QString chosen
        = dialogs_.chooseSaveFile(fileFolder(Edit5->text()), QString::fromUtf16(kCommentFileFilter));
    if (chosen.isEmpty())
        return;
    // The extension comes before the check, so the question is about the file that will be
    // written: a chosen name without one could otherwise overwrite an existing file unasked. The
    // file dialog itself does not ask.
    const QString fileName = withDefaultExtension(chosen);
    if (commentFileExists(fileName) && !dialogs_.askYesNo(QString::fromUtf16(kOverwriteQuestion)))
        return;
    SaveCommentFile(fileName);
    // Only after the save, so if that throws, Edit5 keeps the name it had.
    setTextIfChanged(Edit5, fileName);
}

void TForm4::Button6Click()
{
    // Form5 is made at the end of the constructor, so this must not be called from FormCreate.
    generateDeviceNumbers(*Form5, StringGrid2Cells);
}

void TForm4::StringGrid2KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Key is handed on by reference, so a change the command makes to it reaches the caller of
    // this handler.
    commentGridKeyCommand(*StringGrid2, StringGrid2Cells, Key, Shift);
}

} // namespace orvanel
