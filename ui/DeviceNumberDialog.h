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
class DeviceNumberDialog : public QDialog, public DeviceRangeDialog {
    Q_OBJECT
public:
    explicit DeviceNumberDialog(QWidget *parent = nullptr);

    // Shows the dialog modally: FirstRange ("1 のみ作成"), BothRanges ("1、2 を作成") or
    // Cancel ("取り消し", or the dialog closed by its frame).
    RangeChoice chooseRanges() override;
    RangeTexts rangeTexts() const override;

    void reject() override;

    QGroupBox *rangeBox;
    QLabel *start1Label;
    QLabel *end1Label;
    QLabel *start2Label;
    QLabel *end2Label;
    QLineEdit *start1Edit;
    QLineEdit *end1Edit;
    QLineEdit *start2Edit;
    QLineEdit *end2Edit;
    QPushButton *firstRangeButton;
    QPushButton *bothRangesButton;
    QPushButton *cancelButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace orvanel
