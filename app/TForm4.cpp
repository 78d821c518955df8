/*
 * Runs the main window: it builds the two tabs, connects the controls to handlers and hands itself
 * as a view to the monitor, connection and remote objects. A timer tick runs one monitor cycle,
 * which gets the window to show its results, and then has the last change spoken. Bytes from the
 * serial port are cut into lines by ApdDataPacket1 and go to remote_. The texts of Edit1 (head of
 * the grid) and Edit4 (selected relay) are the state itself: buttons, grid clicks and painting
 * read them back. Settings are read during construction and written during destruction, while the
 * controls exist.
 */
#include "app/TForm4.h"

#include "app/ControlBuilders.h"
#include "app/Dialogs.h"
#include "app/ErrorReport.h"
#include "app/FormSpeechView.h"
#include "app/GridPainter.h"
#include "app/IniFile.h"
#include "app/Scales.h"
#include "app/SettingsControls.h"
#include "app/TextControls.h"
#include "app/UiFonts.h"
#include "monitor/Inversion.h"
#include "comments/CommentFile.h"
#include "comments/CommentGridAccess.h"
#include "comments/TForm5.h"
#include "plc/PlcAccess.h"
#include "remote/ModelList.h"
#include "speech/VoiceHolder.h"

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
// The pause between two cycles, not their period: Timer1Timer stops the timer while it works, so a
// cycle of 100 ms gives ticks about 350 ms apart.
constexpr int kTimerIntervalMs = 250;
const QColor kLime{0, 255, 0};
const QColor kHeartbeatGreen{0, 128, 0};
const QColor kSilver{192, 192, 192};

// Sets three roles because edits draw with Text, labels with WindowText and buttons with
// ButtonText. The Text role alone decides whether the colour is already there, which spares a new
// palette when the same colour is set again.
void setTextColour(QWidget *widget, const QColor &colour)
{
    if (widget->palette().color(QPalette::Text) == colour)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QLineEdit *makeEdit(QWidget *page, QRect place, const QString &text)
{
    auto *edit = new QLineEdit(text, page);
    edit->setGeometry(place);
    return edit;
}

// A read-only box of bold centred text, reached by mouse only.
QLineEdit *makeReadOnlyBox(QWidget *page, QRect place, const QString &text, int pixelSize)
{
    auto *edit = makeEdit(page, place, text);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setFont(uiFont(pixelSize, true));
    return edit;
}

// A display: a read-only box in black with text of the given colour.
QLineEdit *makeDisplay(QWidget *page, QRect place, const QString &text, int pixelSize,
                       const QColor &textColour)
{
    QLineEdit *edit = makeReadOnlyBox(page, place, text, pixelSize);
    // Only the background is set here; setTextColour copies this palette and adds the text colour,
    // so later colour changes keep the black.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::black);
    edit->setPalette(palette);
    setTextColour(edit, textColour);
    return edit;
}

QToolButton *makeStepButton(QWidget *page, QRect place, const QString &caption, const QColor &colour)
{
    auto *button = new QToolButton(page);
    button->setText(caption);
    button->setGeometry(place);
    // Without focus, a click on a step button leaves the keyboard where it was.
    button->setFocusPolicy(Qt::NoFocus);
    setTextColour(button, colour);
    return button;
}

QComboBox *makeList(QWidget *page, QRect place)
{
    auto *list = new QComboBox(page);
    list->setGeometry(place);
    list->setFont(uiFont(13));
    return list;
}

// Names the controls and the two scales that the settings cover, in one place, so that the read in
// FormCreate and the write in FormDestroy work on the same set.
SettingsControls settingsControlsOf(TForm4 &form)
{
    return SettingsControls({form.ComboBox2, form.ComboBox1, form.Edit5, form.Edit7, form.Edit8,
                             form.GB_SgTextScale, form.GB_SgWidthScale});
}

} // namespace

// The initialiser of remote_ calls monitor_.state(), so monitor_ must stay declared before remote_
// in the class, as members are built in the order of declaration.
TForm4::TForm4(PlcAccess &plc, Dialogs &dialogs, SettingsLocation settings, QWidget *parent)
    : QWidget(parent),
      DBCommManager1(plc),
      dialogs_(dialogs),
      settings_(std::move(settings)),
      monitor_(plc, StringGrid2Cells),
      connection_(plc, ApdComPort1, ports_, dialogs),
      remote_(plc, monitor_.state())
{
    setWindowTitle(QStringLiteral("Orvanel Ver. 2019.03.13"));
    setFont(uiFont(12));
    resize(kClientWidth, kClientHeight);
    // Puts the middle of the window on the middle of the free screen area: for 1920 by 1080 at the
    // origin, (959, 539) less (413, 363) gives the top left corner (546, 176).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral(" I/O チェック"));
    PageControl1->addTab(TabSheet2, QStringLiteral(" コメント"));
    PageControl1->setGeometry(rect());

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTimerIntervalMs);

    // The order matters: the handlers need the controls of both tabs, and FormCreate runs after
    // the wiring so that the scale texts it loads reach Edit7Change and Edit8Change.
    buildIoTab();
    buildCommentTab();
    wireHandlers();
    guarded([this] { FormCreate(); });
    // The device-number dialog comes after the window and stays hidden until needed.
    Form5 = new TForm5(this);
}

TForm4::~TForm4()
{
    // The dialog goes first, then the window's own end.
    delete Form5;
    // A deleted child leaves its parent's list, so the base destructor does not delete the dialog
    // a second time.
    Form5 = nullptr;
    // The controls are still alive here, since the base destructor deletes them only after this
    // body, so their values can still be saved.
    guarded([this] { FormDestroy(); });
}

// Places the controls at fixed pixel positions, without a layout. FormCreate clears the first
// texts of Label2 and Edit6, while "0000" in Edit1 and "0500" in Edit4 remain as the starting head
// and selection.
void TForm4::buildIoTab()
{
    QWidget *page = TabSheet1;
    CheckBox1 = new QCheckBox(QStringLiteral("音声"), page);
    CheckBox1->setGeometry(14, 3, 51, 17);
    CheckBox2 = new QCheckBox(QStringLiteral("コメント"), page);
    CheckBox2->setGeometry(14, 22, 67, 17);
    ComboBox2 = makeList(page, {87, 6, 106, 24});
    Label2 = makeLabel(page, {202, -2}, QStringLiteral("■"));
    Label2->setFont(uiFont(24, true));
    // Sized while it holds the square: FormCreate empties the text, and toggleHeartbeat later puts
    // the square back without resizing.
    Label2->adjustSize();
    setTextColour(Label2, kHeartbeatGreen);
    ComboBox1 = makeList(page, {230, 6, 204, 24});
    Button2 = makeButton(page, {440, 6, 75, 27}, QStringLiteral("OPEN"));
    Button3 = makeButton(page, {440, 39, 75, 29}, QStringLiteral("CLOSE"));
    Label1 = makeLabel(page, {14, 50}, QStringLiteral("先頭デバイス"));
    Edit1 = makeReadOnlyBox(page, {87, 40, 137, 37}, QStringLiteral("0000"), 24);
    SpeedButton2 = makeStepButton(page, {230, 39, 49, 29}, QStringLiteral("+10000"), Qt::red);
    SpeedButton4 = makeStepButton(page, {281, 39, 49, 29}, QStringLiteral("-10000"), Qt::blue);
    SpeedButton1 = makeStepButton(page, {332, 39, 49, 29}, QStringLiteral("+1000"), Qt::red);
    SpeedButton3 = makeStepButton(page, {383, 39, 49, 29}, QStringLiteral("-1000"), Qt::blue);
    Label5 = makeLabel(page, {230, 79}, QString());
    setTextColour(Label5, kSilver);
    Edit4 = makeDisplay(page, {0, 79, 224, 53}, QStringLiteral("0500"), 37, Qt::white);
    SpeedButton7 = makeStepButton(page, {230, 100, 49, 29}, QStringLiteral("+100"), Qt::red);
    SpeedButton8 = makeStepButton(page, {281, 100, 49, 29}, QStringLiteral("-100"), Qt::blue);
    SpeedButton5 = makeStepButton(page, {332, 99, 49, 29}, QStringLiteral("+1"), Qt::red);
    SpeedButton6 = makeStepButton(page, {383, 99, 49, 29}, QStringLiteral("-1"), Qt::blue);
    Button1 = makeButton(page, {440, 79, 75, 53}, QStringLiteral("反転"));
    const QColor windowText = palette().color(QPalette::WindowText);
    Edit3 = makeDisplay(page, {521, 6, 296, 124}, QStringLiteral("Edit2"), 96, windowText);
    Edit2 = makeDisplay(page, {0, 135, 817, 241}, QStringLiteral("Edit2"), 189, windowText);
    Edit6 = makeDisplay(page, {0, 373, 817, 38}, QString(), 19, Qt::white);
    StringGrid1 = new MonitorGrid(page);
    StringGrid1->setGeometry(0, 415, 817, 283);
}

void TForm4::buildCommentTab()
{
    QWidget *page = TabSheet2;
    Button4 = makeButton(page, {3, 11, 153, 25}, QStringLiteral("コメントファイル読み込み"));
    Button5 = makeButton(page, {162, 11, 151, 25}, QStringLiteral("コメントファイル保存"));
    Label3 = makeLabel(page, {561, 16}, QStringLiteral("Text Scale"));
    Edit7 = makeEdit(page, {625, 13, 42, 22}, QStringLiteral("2.0"));
    Edit7->setAlignment(Qt::AlignRight);
    Label4 = makeLabel(page, {673, 16}, QStringLiteral("GridWidth Scale"));
    Edit8 = makeEdit(page, {765, 14, 42, 22}, QStringLiteral("1.0"));
    Edit8->setAlignment(Qt::AlignRight);
    Edit5 = makeEdit(page, {3, 42, 669, 22}, QString());
    Button6 = makeButton(page, {678, 41, 129, 25}, QStringLiteral("デバイス番号作成"));

    StringGrid2 = new QTableView(page);
    StringGrid2->setGeometry(3, 72, 822, 655);
    // StringGrid2Cells is the one store of the comments: file reading and saving, editing and the
    // comment lookup all use it. It is set before the header calls because resizeSection ignores a
    // column the header does not have yet.
    StringGrid2->setModel(&StringGrid2Cells);
    StringGrid2->verticalHeader()->hide();
    StringGrid2->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid2->verticalHeader()->setDefaultSectionSize(24);
    StringGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid2->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid2->horizontalHeader()->setHighlightSections(false);
    StringGrid2->horizontalHeader()->resizeSection(0, 64);
    StringGrid2->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // A double click, the edit key or plain typing opens a cell; a single click only selects, so
    // that a block can be marked for the key commands.
    StringGrid2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    StringGrid2->setWordWrap(false);
}

// An exception must not pass through Qt's signal delivery, so the handlers run inside guarded
// here. Timer1Timer and Button1Click are connected bare because they use runInformationGuarded
// themselves.
void TForm4::wireHandlers()
{
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { guarded([this] { Button3Click(); }); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { guarded([this] { Edit1Change(); }); });
    connect(Edit7, &QLineEdit::textChanged, this, [this] { guarded([this] { Edit7Change(); }); });
    connect(Edit8, &QLineEdit::textChanged, this, [this] { guarded([this] { Edit8Change(); }); });
    // Each pair of buttons shares a handler, which learns from the captured pointer which one was
    // clicked and picks the step size by it.
    for (QToolButton *button : {SpeedButton1, SpeedButton2})
        connect(button, &QToolButton::clicked, this, [this, button] { guarded([=, this] { SpeedButton1Click(button); }); });
    for (QToolButton *button : {SpeedButton3, SpeedButton4})
        connect(button, &QToolButton::clicked, this, [this, button] { guarded([=, this] { SpeedButton3Click(button); }); });
    for (QToolButton *button : {SpeedButton7, SpeedButton5})
        connect(button, &QToolButton::clicked, this, [this, button] { guarded([=, this] { SpeedButton7Click(button); }); });
    for (QToolButton *button : {SpeedButton8, SpeedButton6})
        connect(button, &QToolButton::clicked, this, [this, button] { guarded([=, this] { SpeedButton8Click(button); }); });
    connect(StringGrid1, &MonitorGrid::cellClicked, this, [this] { guarded([this] { StringGrid1Click(); }); });
    StringGrid1->setDrawCell([this](QPainter &painter, int column, int row, const QRect &rect) {
        guarded([&] { StringGrid1DrawCell(painter, column, row, rect); });
    });
    connect(Button4, &QPushButton::clicked, this, [this] { guarded([this] { Button4Click(); }); });
    connect(Button5, &QPushButton::clicked, this, [this] { guarded([this] { Button5Click(); }); });
    connect(Button6, &QPushButton::clicked, this, [this] { guarded([this] { Button6Click(); }); });
    onKeyDown(StringGrid2, [this](int &key, Qt::KeyboardModifiers shift) {
        guarded([&] { StringGrid2KeyDown(key, shift); });
    });
    connect(&ApdComPort1, &RemotePort::bytesReceived, &ApdDataPacket1, &LineDetector::feed);
    connect(&ApdDataPacket1, &LineDetector::lineReceived, this,
            [this](const QByteArray &line) { guarded([&] { ApdDataPacket1StringPacket(line); }); });
    // A port lost to a failure does not come through Button3Click, so the port list is made
    // selectable again here.
    connect(&ApdComPort1, &RemotePort::closedByFailure, this, [this] { setPortListEnabled(true); });
}

template <class Handler>
void TForm4::guarded(Handler &&handler)
{
    runGuarded(dialogs_, std::forward<Handler>(handler));
}

void TForm4::FormCreate()
{
    // Starting values, the same numbers that Edit7Change and Edit8Change pass to readScale.
    GB_SgTextScale = 2.0;
    GB_SgWidthScale = 1.0;
    for (QLineEdit *edit : {Edit5, Edit6})
        edit->clear();
    Label2->clear();
    Label5->clear();

    // The port map must be loaded before the list is built from it.
    ports_ = PortMap::fromSettings(IniFile(settings_.path()));
    ComboBox2->addItems(buildPortList(ports_, canOpenSerialDevice));
    // A combo box selects its first entry by itself when it is filled, so the index goes back to
    // -1, no choice, until the settings are read.
    ComboBox2->setCurrentIndex(-1);
    for (const PlcModel &model : kPlcModels)
        ComboBox1->addItem(QString::fromUtf16(model.text), model.code);
    ComboBox1->setCurrentIndex(-1);

    StringGrid1->setCell(0, 0, QStringLiteral("R"));
    for (int column = 1; column < MonitorGrid::kColumns; ++column)
        StringGrid1->setCell(column, 0, QString::number(column - 1));
    // Each row stands for 100 relay numbers and column headings count from 0: row 3 is labelled
    // with relay (3 - 1) * 100 = 200 and column 6 is headed 5.
    for (int row = 1; row < MonitorGrid::kRows; ++row)
        setRowLabel(row, relayText(RelayNumber(row - 1) * 100));

    applyCommentColumnWidth();
    StringGrid2Cells.setCell(0, 0, QStringLiteral(" デバイス"));
    StringGrid2Cells.setCell(1, 0, QStringLiteral(" コメント"));

    // Read after both lists are filled, because an empty list has no entry to select.
    SettingsControls settings = settingsControlsOf(*this);
    Settings(settings_.path()).read(settings);
    createVoice();
}

void TForm4::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    // Qt sends a show event every time the window is shown again, and FormShow belongs to the
    // first one only. The flag is set before the call, so that a show event arriving while its
    // questions are open does not start it again.
    shown_ = true;
    guarded([this] { FormShow(); });
}

// Offers to reload the comment file named in Edit5 if it still exists. After a no, a second
// question can empty Edit5, and FormDestroy then hands the empty name to the settings.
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
    connection_.shutdown();
    Settings(settings_.path()).write(settingsControlsOf(*this));
}

void TForm4::Timer1Timer()
{
    // Stopped for the whole cycle, so that no second tick can enter while this one works or shows
    // a message. The restart is the last guarded step: an exception from the cycle or the speech
    // skips it, and the timer then rests until setMonitorTimerEnabled(true).
    Timer1->stop();
    runInformationGuarded(dialogs_, [this] {
        const bool changed = monitor_.run(*this);
        FormSpeechView speechView(*this);
        speakLastChange(changed, speechView, readyVoice());
        Timer1->start();
    });
}

// Inverts the relay named in Edit4 and colours its number by the outcome. Without an outcome the
// colour stays as it was; selectRelay turns it white again.
void TForm4::Button1Click()
{
    runInformationGuarded(dialogs_, [this] {
        if (const auto outcome = invertSelectedRelay(DBCommManager1, Edit4->text()))
            setTextColour(Edit4, inversionColour(*outcome));
    });
}

void TForm4::Button2Click() { connection_.open(*this); }

void TForm4::Button3Click() { connection_.close(*this); }

// The step buttons and setHeadText all move the head by changing this text, so the monitor is told
// of a new head in this one place.
void TForm4::Edit1Change() { monitor_.headChanged(*this); }

void TForm4::Edit7Change()
{
    GB_SgTextScale = readScale(Edit7->text(), 2.0);
    // Repainting is enough: monitorFont sees the new scale when the next cell is drawn.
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

// Reads the head back from Edit1, moves it and writes it as text, which triggers Edit1Change. For
// the head, the small step is the 1000 button and the large one the 10000 button.
void TForm4::SpeedButton1Click(QObject *sender)
{
    const Step step = sender == SpeedButton1 ? Step::Small : Step::Large;
    setTextIfChanged(Edit1, relayText(headUp(readRelayNumber(Edit1->text()), step)));
}

void TForm4::SpeedButton3Click(QObject *sender)
{
    const Step step = sender == SpeedButton3 ? Step::Small : Step::Large;
    setTextIfChanged(Edit1, relayText(headDown(readRelayNumber(Edit1->text()), step)));
}

// Here the steps are 1 and 100, and the button tested is the one for the large step, the other way
// round from the head handlers. The head in Edit1 is left alone.
void TForm4::SpeedButton7Click(QObject *sender)
{
    const Step step = sender == SpeedButton7 ? Step::Large : Step::Small;
    selectRelay(selectedUp(readRelayNumber(Edit4->text()), step));
}

void TForm4::SpeedButton8Click(QObject *sender)
{
    const Step step = sender == SpeedButton8 ? Step::Large : Step::Small;
    selectRelay(selectedDown(readRelayNumber(Edit4->text()), step));
}

// A cell has no relay of its own: the number follows from its place and the present head, so the
// same cell means another relay once the head has moved.
void TForm4::StringGrid1Click()
{
    const RelayNumber head = readRelayNumber(Edit1->text());
    selectRelay(cellRelay(head, StringGrid1->currentColumn(), StringGrid1->currentRow()));
}

void TForm4::selectRelay(RelayNumber relay)
{
    setTextIfChanged(Edit4, relayText(relay));
    // White drops the colour that Button1Click left for the relay selected before.
    setTextColour(Edit4, Qt::white);
}

// The look depends on the head and the last change as shown at the moment of painting, so a cell
// needs a repaint when those texts change, even if its own text does not.
void TForm4::StringGrid1DrawCell(QPainter &painter, int column, int row, const QRect &rect)
{
    const MonitorTexts texts{Edit1->text(), Edit2->text(), Edit3->text()};
    const CellLook look = monitorCellLook(column, row, StringGrid1->cell(column, row), texts);
    paintMonitorCell(painter, rect, look, monitorFont());
}

// Called for each painted cell, so the font is kept and rebuilt only when the height changes.
// Comparing heights instead of scales lets two scales that give the same height share one font.
const QFont &TForm4::monitorFont()
{
    const int height = monitorFontHeight(GB_SgTextScale);
    if (height != monitorFontHeight_) {
        monitorFont_ = fontWithCellHeight(uiFont(12), height);
        monitorFontHeight_ = height;
    }
    return monitorFont_;
}

void TForm4::ApdDataPacket1StringPacket(const QByteArray &line) { remote_.handleLine(*this, line); }

QString TForm4::GetDeviceComment(const QString &devStr) const
{
    return StringGrid2Cells.GetDeviceComment(devStr);
}

void TForm4::ReadCommentFile(const QString &FileName) { readCommentFile(StringGrid2Cells, FileName); }

void TForm4::SaveCommentFile(const QString &FileName) { saveCommentFile(StringGrid2Cells, FileName); }

void TForm4::Button4Click()
{
    const QString fileName
        = dialogs_.chooseOpenFile(fileFolder(Edit5->text()), QString::fromUtf16(kCommentFileFilter));
    if (fileName.isEmpty())
        return;
    setTextIfChanged(Edit5, fileName);
    ReadCommentFile(fileName);
}

void TForm4::Button5Click()
{
    // Row 0 holds the headings, so an empty device in row 1 is taken as nothing to save.
    if (StringGrid2Cells.cell(0, 1).isEmpty())
        return;
    const QString chosen
        = dialogs_.chooseSaveFile(fileFolder(Edit5->text()), QString::fromUtf16(kCommentFileFilter));
    if (chosen.isEmpty())
        return;
    // The extension is added before the existence test, so that the test and the question concern
    // the file that will really be written. The chooser itself does not ask.
    const QString fileName = withDefaultExtension(chosen);
    if (commentFileExists(fileName) && !dialogs_.askYesNo(QString::fromUtf16(kOverwriteQuestion)))
        return;
    SaveCommentFile(fileName);
    // Set only after the save has returned: if it throws, Edit5 keeps the earlier name.
    setTextIfChanged(Edit5, fileName);
}

void TForm4::Button6Click() { generateDeviceNumbers(*Form5, StringGrid2Cells); }

// Key is a reference all the way from onKeyDown, so commentGridKeyCommand can change it for the
// caller.
void TForm4::StringGrid2KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    commentGridKeyCommand(*StringGrid2, StringGrid2Cells, Key, Shift);
}

// The methods from here on are the window's side for the objects that are handed *this, which thus
// need not know the controls.
QString TForm4::headText() const { return Edit1->text(); }

// Both displays take the colour of the edge, red for on and lime for off. Their texts are also
// data: lastChangeText returns Edit2, and the grid painting reads both.
void TForm4::showLastChange(const QString &relay, Edge edge)
{
    const QColor colour = edge == Edge::On ? QColor(Qt::red) : kLime;
    setTextIfChanged(Edit2, relay);
    setTextIfChanged(Edit3, edge == Edge::On ? QStringLiteral("ON") : QStringLiteral("OFF"));
    setTextColour(Edit2, colour);
    setTextColour(Edit3, colour);
}

void TForm4::showLastChangeComment(const QString &comment) { setTextIfChanged(Edit6, comment); }

// Leaves the comment in Edit6, which has its own setter.
void TForm4::clearLastChange()
{
    setTextIfChanged(Edit2, QString());
    setTextIfChanged(Edit3, QString());
}

void TForm4::setMonitorCell(int column, int row, const QString &text)
{
    StringGrid1->setCell(column, row, text);
}

void TForm4::setRowLabel(int row, const QString &text) { StringGrid1->setCell(0, row, text); }

// The label's text is the state: a square becomes empty and empty becomes a square, so a full
// blink takes two calls.
void TForm4::toggleHeartbeat()
{
    Label2->setText(Label2->text().isEmpty() ? QStringLiteral("■") : QString());
}

QString TForm4::portListText() const { return ComboBox2->currentText(); }

std::int32_t TForm4::selectedModelCode() const
{
    // With nothing selected, currentData() is invalid and toInt() would give 0, which could pass
    // for a model code; -1 keeps the two apart.
    return ComboBox1->currentIndex() < 0 ? -1 : ComboBox1->currentData().toInt();
}

void TForm4::setPortListEnabled(bool enabled) { ComboBox2->setEnabled(enabled); }

void TForm4::setModelListEnabled(bool enabled) { ComboBox1->setEnabled(enabled); }

// A running timer is not started again, because QTimer::start begins the interval anew: a call 200
// ms into the 250 would put the tick off to 450 ms, and frequent calls could hold it back for
// good.
void TForm4::setMonitorTimerEnabled(bool enabled)
{
    if (!enabled)
        Timer1->stop();
    else if (!Timer1->isActive())
        Timer1->start();
}

void TForm4::setLineDetectorEnabled(bool enabled) { ApdDataPacket1.setEnabled(enabled); }

QString TForm4::modelListText() const { return ComboBox1->currentText(); }

void TForm4::setHeadText(const QString &text) { setTextIfChanged(Edit1, text); }

QString TForm4::lastChangeText() const { return Edit2->text(); }

void TForm4::showCommandLine(const QString &text)
{
    Label5->setText(text);
    // The label was made with no text and has no layout, so it must be fitted to each new text or
    // the line would be cut off.
    Label5->adjustSize();
}

QString TForm4::deviceComment(const QString &devStr) const { return GetDeviceComment(devStr); }

// Replies leave by the same port that the command lines come in on.
void TForm4::sendReply(const QByteArray &bytes) { ApdComPort1.putString(bytes); }

} // namespace orvanel
