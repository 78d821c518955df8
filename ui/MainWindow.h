#pragma once

#include "core/SettingsPath.h"
#include "monitor/RelayNumbers.h"
#include "ui/ConnectionControls.h"
#include "ui/ImportDialogs.h"
#include "ui/ListImporter.h"
#include "ui/MonitorGrid.h"

#include <QFont>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace orvanel {

class DeviceNumberDialog;
class Dialogs;
class HistoryTab;
class LogWindow;
class Run;
class SettingsControls;

// The main window, a view of the run: its controls show the run's state (head device,
// last change, selected relay, the grid, the link's status) and send the user's actions
// to the run; it keeps only what is its own (the comment file's name, the scales, the
// lists). Rules that need it see it through small views made of its controls.
//
// Threads: the window's, as every widget.
//
// Legend: the designer names of the original layout, as issues name them, and the role
// names they have here. Each control's object name is its role name.
//
//   TForm4                         MainWindow
//   TForm5 (Form5)                 DeviceNumberDialog (numberDialog); its GroupBox1 rangeBox,
//                                  Label1..4 start1Label end1Label start2Label end2Label,
//                                  Edit1..4 start1Edit end1Edit start2Edit end2Edit,
//                                  Button1..3 firstRangeButton bothRangesButton cancelButton,
//                                  ShowModal chooseRanges, mrOk mrYes mrCancel RangeChoice
//   PageControl1                   tabs
//   TabSheet1, TabSheet2           ioTab " I/O チェック", commentTab " コメント"
//   TabSheet3                      historyTab " 履歴"
//   CheckBox1, CheckBox2           speechCheck "音声", speakCommentCheck "コメント"
//   ComboBox1, ComboBox2           modelList, portList
//   Label1                         headLabel "先頭デバイス"
//   Label2                         heartbeatMark "■"
//   Label3, Label4                 textScaleLabel "Text Scale", widthScaleLabel "GridWidth Scale"
//   Label5                         remoteLineLabel (the last remote command line)
//   Button1                        invertButton "反転"
//   Button2, Button3               openButton "OPEN", closeButton "CLOSE"
//   Button4, Button5               loadCommentsButton, saveCommentsButton
//   Button6                        generateNumbersButton "デバイス番号作成"
//   Edit1                          headEdit (head device)
//   Edit2, Edit3                   lastRelayEdit, lastEdgeEdit (the last change: relay, "ON"/"OFF");
//                                  both start with the text "Edit2" (kDisplaysStartingText in
//                                  run/RunState.h), which RD and the tests rely on
//   Edit4                          selectedRelayEdit
//   Edit5                          commentFileEdit
//   Edit6                          lastCommentEdit (the last change's comment)
//   Edit7, Edit8                   textScaleEdit, widthScaleEdit
//   SpeedButton2, SpeedButton4     headUpLargeButton "+10000", headDownLargeButton "-10000"
//   SpeedButton1, SpeedButton3     headUpSmallButton "+1000", headDownSmallButton "-1000"
//   SpeedButton7, SpeedButton8     selectedUpLargeButton "+100", selectedDownLargeButton "-100"
//   SpeedButton5, SpeedButton6     selectedUpSmallButton "+1", selectedDownSmallButton "-1"
//   StringGrid1                    monitorGrid
//   StringGrid2                    commentGrid, its cells commentTable()
//   Timer1                         the run's monitorTimer
//   ApdComPort1, ApdDataPacket1    the run's RemotePort, lineDetector
//   DBCommManager1                 the run's PLC (PlcAccess: Connect connect, Active isActive,
//                                  Disconnect disconnect, ReadDevice readDevice,
//                                  WriteDevice writeDevice, setPLC setModel)
//   GB_SgTextScale, GB_SgWidthScale  textScale(), widthScale()
//   GB_ReadWords, GB_SentWords     MonitorState::readWords, sentWords (Run::monitorState)
//   GB_Bits, GB_PrevBits           MonitorState::bits, prevBits
//   GB_Voice, GB_VoiceReady        the Announcer main makes, with a Voice or none
//                                  (hasVoice); Speak Voice::speak
//   FormCreate, FormShow           startUp, offerLastCommentFile
//   FormDestroy                    shutDown
//   Timer1Timer                    Run::runMonitorCycle
//   Button1Click                   Run::invertSelected
//   Button2Click, Button3Click     openLinks, closeLinks
//   Button4Click, Button5Click     loadComments, saveComments
//   Button6Click                   generateNumbers
//   Edit1Change                    Run::applyHead
//   Edit7Change, Edit8Change       applyTextScale, applyWidthScale
//   SpeedButton1Click, 3Click      stepHead(Direction::Up / Down, Step::Small / Large)
//   SpeedButton7Click, 8Click      stepSelected(Direction::Up / Down, Step::Large / Small)
//   StringGrid1Click               selectClickedRelay
//   StringGrid1DrawCell            drawMonitorCell
//   StringGrid2KeyDown             commentGridKeyDown
//   ApdDataPacket1StringPacket     Run::answerRemoteLine
//   ReadCommentFile                loadCommentsFrom
//   SaveCommentFile                saveCommentsTo
//   GetDeviceComment               CommentLookup::commentOf
//   MakeSpokenDigits               spokenDigits
//   GridKeyCommand                 gridKeyCommand
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The run comes from the program's start and outlives the window. The log window saves
    // its files in logFolder.
    MainWindow(
        Run &run, Dialogs &dialogs, SettingsLocation settings, QString logFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    // While the PLC link is the built-in simulated PLC the title says so, so that nobody
    // takes its demo for the machine's real I/O.
    void showSimulatedPlcMark(bool simulated);
    // A page of the program's own after the window's tabs; the window takes it.
    void addPage(QWidget *page, const QString &caption);
    // A page's caption and its colour (invalid: the tab bar's own), seen from every tab.
    void showPageCaption(QWidget *page, const QString &caption, const QColor &colour);

    // Imports an I/O list from an xlsx, ods or CSV file: what the import button, a file
    // dropped onto the comment tab and --import do.
    void importList(const QString &fileName);
    ListImporter &listImporter() { return importer_; }

    double textScale() const { return textScale_; }
    double widthScale() const { return widthScale_; }

    // The window's controls, each with its role name as its object name; the window keeps
    // them to itself, tests find them by those names (tests/support/WindowControls).
    struct Controls {
        QTabWidget *tabs;
        QWidget *ioTab;
        QWidget *commentTab;
        HistoryTab *historyTab;
        QCheckBox *speechCheck;
        QCheckBox *speakCommentCheck;
        QComboBox *modelList;
        QComboBox *portList;
        QLabel *headLabel;
        QLabel *heartbeatMark;
        QLabel *textScaleLabel;
        QLabel *widthScaleLabel;
        QLabel *remoteLineLabel;
        QPushButton *invertButton;
        QPushButton *openButton;
        QPushButton *closeButton;
        QPushButton *loadCommentsButton;
        QPushButton *saveCommentsButton;
        QPushButton *generateNumbersButton;
        QPushButton *importListButton;
        QLineEdit *headEdit;
        QLineEdit *lastRelayEdit;
        QLineEdit *lastEdgeEdit;
        QLineEdit *selectedRelayEdit;
        QLineEdit *commentFileEdit;
        QLineEdit *lastCommentEdit;
        QLineEdit *textScaleEdit;
        QLineEdit *widthScaleEdit;
        QToolButton *headUpLargeButton;
        QToolButton *headDownLargeButton;
        QToolButton *headUpSmallButton;
        QToolButton *headDownSmallButton;
        QToolButton *selectedUpLargeButton;
        QToolButton *selectedDownLargeButton;
        QToolButton *selectedUpSmallButton;
        QToolButton *selectedDownSmallButton;
        MonitorGrid *monitorGrid;
        QTableView *commentGrid;
        // Created after the window and hidden until needed.
        DeviceNumberDialog *numberDialog;
    };

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Handlers, named for what they do.
    void startUp();
    void offerLastCommentFile();
    void shutDown();
    void applyTextScale();
    void applyWidthScale();
    void stepHead(Direction direction, Step step);
    void stepSelected(Direction direction, Step step);
    void selectClickedRelay();
    void drawMonitorCell(QPainter &painter, int column, int row, const QRect &rect);
    void loadComments();
    void saveComments();
    void generateNumbers();
    void chooseListToImport();
    void commentGridKeyDown(int &key, Qt::KeyboardModifiers modifiers);
    void toggleHeartbeat();
    void showTitle();
    void showLog();

    // The run's state as the controls show it.
    void showHead(const QString &text);
    void showSelected();
    void showLastChange();
    void showRemoteLine(const QString &line);

    void loadCommentsFrom(const QString &fileName);
    void saveCommentsTo(const QString &fileName);

    SettingsControls settingsControls();

    void buildIoTab();
    void buildCommentTab();
    void nameControls();
    void wireHandlers();
    void wireStepButtons();
    void wireRunState();
    template <class Handler> void guarded(Handler &&handler);
    template <class Sender, class Signal, class Handler>
    void onSignal(Sender *sender, Signal signal, Handler handler);
    const QFont &monitorFont();
    void selectRelay(RelayNumber relay);
    void applyCommentColumnWidth();

    Controls ui_ {};
    Run &run_;
    Dialogs &dialogs_;
    SettingsLocation settings_;
    QString logFolder_;
    ConnectionControls connections_;
    LogWindow *logWindow_ = nullptr;
    ImportDialogs importDialogs_;
    ListImporter importer_;
    double textScale_ = 2.0;
    double widthScale_ = 1.0;
    QFont monitorFont_;
    int monitorFontHeight_ = 0;
    bool shown_ = false;
    bool simulatedPlc_ = false;
    // The title marks a stop only once monitoring ran.
    bool monitored_ = false;
};

} // namespace orvanel
