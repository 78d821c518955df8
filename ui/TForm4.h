#pragma once

#include "comments/CommentTable.h"
#include "core/SettingsPath.h"
#include "history/HistoryRecorder.h"
#include "monitor/MonitorCycle.h"
#include "remote/LineDetector.h"
#include "remote/RemoteProtocol.h"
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
class QTimer;
class QToolButton;

namespace orvanel {

class ConnectionControls;
class Dialogs;
class HistoryTab;
class LinkControl;
class MonitorControls;
class PlcAccess;
class RemoteControls;
class RemotePort;
class SettingsControls;
class SpeechControls;
class TForm5;

// The main window. Its controls hold much of the program's state (head device, last
// change, selected relay, file name, scales); the handlers wire them to the rules, which
// see the window through small views made of its controls.
class TForm4 : public QWidget {
    Q_OBJECT
public:
    // The PLC, the serial port and what opens and closes them come from the program's
    // start and outlive the window.
    TForm4(PlcAccess &plc, RemotePort &port, LinkControl &links, Dialogs &dialogs, SettingsLocation settings,
        QWidget *parent = nullptr);
    ~TForm4() override;

    // While the PLC link is the built-in simulated PLC the title says so, so that nobody
    // takes its demo for the machine's real I/O.
    void showSimulatedPlcMark(bool simulated);

    // Handlers, named after their control and event.
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void Timer1Timer();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Edit1Change();
    void Edit7Change();
    void Edit8Change();
    void SpeedButton1Click(QObject *sender);
    void SpeedButton3Click(QObject *sender);
    void SpeedButton7Click(QObject *sender);
    void SpeedButton8Click(QObject *sender);
    void StringGrid1Click();
    void StringGrid1DrawCell(QPainter &painter, int column, int row, const QRect &rect);
    void ApdDataPacket1StringPacket(const QByteArray &line);
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void StringGrid2KeyDown(int &Key, Qt::KeyboardModifiers Shift);

    QString GetDeviceComment(const QString &devStr) const;
    void ReadCommentFile(const QString &FileName);
    void SaveCommentFile(const QString &FileName);

    // The window as each rule sees it.
    MonitorControls monitorControls();
    ConnectionControls connectionControls();
    RemoteControls remoteControls();
    SpeechControls speechControls();
    SettingsControls settingsControls();

    MonitorState &monitorState() { return monitor_.state(); }
    // The commissioning record of this run: every change, the checklist, the run's file.
    HistoryRecorder &history() { return history_; }
    // Hands the comment table's rows to the checklist; edits do so by themselves once
    // typing pauses.
    void refreshIoList();
    CommentTable &commentTable() { return StringGrid2Cells; }

    double GB_SgTextScale = 2.0;
    double GB_SgWidthScale = 1.0;

    // Controls and components, under their designer names.
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    HistoryTab *TabSheet3;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QPushButton *Button4;
    QPushButton *Button5;
    QPushButton *Button6;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QLineEdit *Edit3;
    QLineEdit *Edit4;
    QLineEdit *Edit5;
    QLineEdit *Edit6;
    QLineEdit *Edit7;
    QLineEdit *Edit8;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    QToolButton *SpeedButton5;
    QToolButton *SpeedButton6;
    QToolButton *SpeedButton7;
    QToolButton *SpeedButton8;
    MonitorGrid *StringGrid1;
    QTableView *StringGrid2;
    CommentTable StringGrid2Cells;
    QTimer *Timer1;
    RemotePort &ApdComPort1;
    LineDetector ApdDataPacket1;
    PlcAccess &DBCommManager1;
    // The device-number dialog, created after the window and hidden until needed.
    TForm5 *Form5;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildIoTab();
    void buildCommentTab();
    void wireHandlers();
    template <class Handler> void guarded(Handler &&handler);
    template <class Sender, class Signal, class Handler>
    void onSignal(Sender *sender, Signal signal, Handler handler);
    const QFont &monitorFont();
    void selectRelay(RelayNumber relay);
    void applyCommentColumnWidth();
    void wireHistory();

    Dialogs &dialogs_;
    SettingsLocation settings_;
    LinkControl &links_;
    HistoryRecorder history_;
    MonitorCycle monitor_;
    RemoteProtocol remote_;
    QFont monitorFont_;
    int monitorFontHeight_ = 0;
    bool shown_ = false;
    // Edits of the comment table reach the checklist once typing pauses.
    QTimer *ioListTimer_;
};

} // namespace orvanel
