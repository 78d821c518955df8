#pragma once

#include "comments/CommentTable.h"
#include "core/SettingsPath.h"
#include "history/HistoryRecorder.h"
#include "monitor/LinkStatus.h"
#include "monitor/MonitorCycle.h"
#include "remote/RemoteProtocol.h"
#include "ui/ImportDialogs.h"
#include "ui/ListImporter.h"
#include "ui/MonitorGrid.h"

#include <QFont>
#include <QWidget>
#include <exception>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;

namespace orvanel {

class Announcer;
class ConnectionControls;
class DeviceNumberDialog;
class Dialogs;
class HistoryTab;
class LineDetector;
class LinkControl;
class MonitorControls;
class PlcAccess;
class RemoteControls;
class RemotePort;
class SettingsControls;
class SpeechControls;

// The main window. Its controls hold much of the program's state (head device, last
// change, selected relay, file name, scales); the handlers wire them to the rules, which
// see the window through small views made of its controls.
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
//   Edit2, Edit3                   lastRelayEdit, lastEdgeEdit (the last change: relay, "ON"/"OFF")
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
//   Timer1                         monitorTimer
//   ApdComPort1, ApdDataPacket1    the window's RemotePort, lineDetector
//   DBCommManager1                 plc (PlcAccess: Connect connect, Active isActive,
//                                  Disconnect disconnect, ReadDevice readDevice,
//                                  WriteDevice writeDevice, setPLC setModel)
//   GB_SgTextScale, GB_SgWidthScale  textScale(), widthScale()
//   GB_ReadWords, GB_SentWords     MonitorState::readWords, sentWords
//   GB_Bits, GB_PrevBits           MonitorState::bits, prevBits
//   GB_Voice, GB_VoiceReady        the Announcer main makes, with a Voice or none
//                                  (hasVoice); Speak Voice::speak
//   FormCreate, FormShow           startUp, offerLastCommentFile
//   FormDestroy                    shutDown
//   Timer1Timer                    runMonitorCycle
//   Button1Click                   invertSelectedRelay
//   Button2Click, Button3Click     openLinks, closeLinks
//   Button4Click, Button5Click     loadComments, saveComments
//   Button6Click                   generateNumbers
//   Edit1Change                    applyHead
//   Edit7Change, Edit8Change       applyTextScale, applyWidthScale
//   SpeedButton1Click, 3Click      stepHead(Direction::Up / Down, Step::Small / Large)
//   SpeedButton7Click, 8Click      stepSelected(Direction::Up / Down, Step::Large / Small)
//   StringGrid1Click               selectClickedRelay
//   StringGrid1DrawCell            drawMonitorCell
//   StringGrid2KeyDown             commentGridKeyDown
//   ApdDataPacket1StringPacket     answerRemoteLine
//   ReadCommentFile                loadCommentsFrom
//   SaveCommentFile                saveCommentsTo
//   GetDeviceComment               CommentLookup::commentOf
//   MakeSpokenDigits               spokenDigits
//   GridKeyCommand                 gridKeyCommand
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The PLC, the serial port, what opens and closes them and the voice come from the
    // program's start and outlive the window.
    MainWindow(PlcAccess &plc, RemotePort &port, LinkControl &links, Announcer &voice, Dialogs &dialogs,
        SettingsLocation settings, QWidget *parent = nullptr);
    ~MainWindow() override;

    // While the PLC link is the built-in simulated PLC the title says so, so that nobody
    // takes its demo for the machine's real I/O.
    void showSimulatedPlcMark(bool simulated);
    // On: a failed read shows its box without waiting, the link is tried again every
    // kRetryLinkMs, and the box closes and monitoring goes on by itself once it is back; the
    // record notes the gap. Off (the default): the box, and monitoring waits for OPEN.
    void setReconnect(bool on) { reconnect_ = on; }
    static constexpr int kRetryLinkMs = 2000;
    // Whether the cycles read the PLC; once monitoring ran, the title says when they do not.
    const LinkStatus &linkStatus() const { return linkStatus_; }
    // What the cycles watch: the window at the head device and the listed relays (sorted).
    RelayNumber headDevice() const;
    const std::vector<RelayNumber> &listedRelays() const { return monitor_.listedRelays(); }
    // A page of the program's own after the window's tabs; the window takes it.
    void addPage(QWidget *page, const QString &caption);

    // The monitor state that the remote unit's "RD" reports.
    MonitorState &monitorState() { return monitor_.state(); }
    // The commissioning record of this run: every change, the checklist, the run's file.
    HistoryRecorder &history() { return history_; }
    CommentTable &commentTable() { return commentTable_; }
    // Hands the comment table's rows to the checklist, and its devices to the monitor;
    // edits do so by themselves once typing pauses.
    void refreshIoList();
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
        QTimer *monitorTimer;
        LineDetector *lineDetector;
        // Created after the window and hidden until needed.
        DeviceNumberDialog *numberDialog;
    };

signals:
    // A monitor cycle read the PLC (a cycle with the link down reads nothing, a failing
    // one ends early): the heartbeat turns, and whoever shows the cycles beats with it.
    void cycleCompleted();
    // Queued behind the events that wait when a cycle ends.
    void speechStepDue(QPrivateSignal);
    // Said at once, within the cycle or the click that changed it.
    void linkStatusChanged(const orvanel::LinkStatus &status);
    // The head device or the list of watched relays changed.
    void watchedRelaysChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Handlers, named for what they do.
    void startUp();
    void offerLastCommentFile();
    void shutDown();
    void runMonitorCycle();
    void invertSelectedRelay();
    void openLinks();
    void closeLinks();
    void applyHead();
    void applyTextScale();
    void applyWidthScale();
    void stepHead(Direction direction, Step step);
    void stepSelected(Direction direction, Step step);
    void selectClickedRelay();
    void drawMonitorCell(QPainter &painter, int column, int row, const QRect &rect);
    void answerRemoteLine(const QByteArray &line);
    void loadComments();
    void saveComments();
    void generateNumbers();
    void chooseListToImport();
    void commentGridKeyDown(int &key, Qt::KeyboardModifiers modifiers);
    void toggleHeartbeat();
    void announceLastChange();
    void voiceFinished(const std::exception_ptr &failure);
    void readCycle();
    void cycleFailed(const std::exception &error);
    void retryLink();
    void setLinkStatus(const LinkStatus &status);
    void showTitle();

    void loadCommentsFrom(const QString &fileName);
    void saveCommentsTo(const QString &fileName);

    // The window as each rule sees it.
    MonitorControls monitorControls();
    ConnectionControls connectionControls();
    RemoteControls remoteControls();
    SpeechControls speechControls();
    SettingsControls settingsControls();

    void buildIoTab();
    void buildCommentTab();
    void nameControls();
    void wireHandlers();
    void wireStepButtons();
    void wireHistory();
    template <class Handler> void guarded(Handler &&handler);
    template <class Sender, class Signal, class Handler>
    void onSignal(Sender *sender, Signal signal, Handler handler);
    const QFont &monitorFont();
    void selectRelay(RelayNumber relay);
    void applyCommentColumnWidth();

    Controls ui_ {};
    PlcAccess &plc_;
    RemotePort &remotePort_;
    Announcer &voice_;
    Dialogs &dialogs_;
    SettingsLocation settings_;
    LinkControl &links_;
    HistoryRecorder history_;
    CommentTable commentTable_;
    MonitorCycle monitor_;
    RemoteProtocol remote_;
    ImportDialogs importDialogs_;
    ListImporter importer_;
    double textScale_ = 2.0;
    double widthScale_ = 1.0;
    QFont monitorFont_;
    int monitorFontHeight_ = 0;
    bool shown_ = false;
    // From the end of a cycle that hands an announcement to the voice until the voice has
    // finished: no cycle runs meanwhile.
    bool speaking_ = false;
    // Edits of the comment table reach the checklist once typing pauses.
    QTimer *ioListTimer_;
    bool simulatedPlc_ = false;
    bool reconnect_ = false;
    LinkStatus linkStatus_ { LinkStatus::Kind::Stopped, notConnectedReason() };
    // The title marks a stop only once monitoring ran.
    bool monitored_ = false;
    QTimer *retryLinkTimer_;
};

} // namespace orvanel
