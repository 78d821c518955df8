#pragma once

#include "comments/DeviceNumberGenerator.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanel {

// The device-number dialog: two channel ranges and three buttons. Created once and
// hidden until needed, so the fields keep the last values entered during a run.
class TForm5 : public QDialog, public DeviceRangeDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);

    // Shows the dialog modally: mrOk ("1 のみ作成"), mrYes ("1、2 を作成") or mrCancel
    // ("取り消し", or the dialog closed by its frame).
    int ShowModal() override;
    RangeTexts rangeTexts() const override;

    void reject() override;

    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QLineEdit *Edit3;
    QLineEdit *Edit4;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace orvanel
