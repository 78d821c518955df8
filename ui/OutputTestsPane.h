#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanel {

// The PC's switch of the output tests from the phones: the inspector's name they run
// under, the output ranges of a list without a type column, and in red whether they are on.
class OutputTestsPane : public QWidget {
    Q_OBJECT
public:
    explicit OutputTestsPane(QWidget *parent = nullptr);

    // On under the inspector's name, or off and why (empty when switched off at the PC);
    // the ranges typed are asked for only when the list has no type column.
    void showState(
        bool enabled, const QString &inspector, const QString &offReason, int outputs, bool listHasTypes);
    void setInspector(const QString &name);
    // Why the tests could not be enabled.
    void showProblem(const QString &text);

    QLineEdit *inspectorEdit;
    QLineEdit *rangesEdit;
    QPushButton *switchButton;
    QLabel *stateLabel;

signals:
    void enableRequested(const QString &inspector, const QString &ranges);
    void disableRequested();

private:
    bool enabled_ = false;
};

} // namespace orvanel
