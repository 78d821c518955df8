/*
 * Shows whether the output tests are on and turns button clicks into requests, without switching
 * anything itself. A click emits enableRequested or disableRequested depending on the state last
 * given to showState, and the display changes only when the owner calls showState or showProblem
 * in answer.
 */
#include "ui/OutputTestsPane.h"

#include "ui/ControlBuilders.h"
#include "ui/UiFonts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanel {

OutputTestsPane::OutputTestsPane(QWidget *parent)
    : QWidget(parent)
    , inspectorEdit(new QLineEdit)
    , rangesEdit(new QLineEdit)
    , switchButton(new QPushButton)
    , stateLabel(plainLabel())
{
    setObjectName(QStringLiteral("outputTestsPane"));
    inspectorEdit->setObjectName(QStringLiteral("outputInspectorEdit"));
    // QLineEdit also cuts text set by code to this length, so a longer name from setInspector is
    // shortened.
    inspectorEdit->setMaxLength(40);
    rangesEdit->setObjectName(QStringLiteral("outputRangesEdit"));
    rangesEdit->setPlaceholderText(QStringLiteral("例: 0500-0515, 0600"));
    switchButton->setObjectName(QStringLiteral("outputTestsButton"));
    stateLabel->setObjectName(QStringLiteral("outputTestsLabel"));
    stateLabel->setWordWrap(true);
    stateLabel->setFont(uiFont(14, true));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("確認者"), inspectorEdit);
    form->addRow(QStringLiteral("出力の範囲 (種別の列がないリスト)"), rangesEdit);
    // The controls were made without a parent; this layout, installed on the pane, hands them to
    // it, and the pane then deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    auto *title = plainLabel(QStringLiteral("スマホからの出力テスト"));
    title->setFont(uiFont(14, true));
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(switchButton);
    layout->addWidget(stateLabel);
    // The ranges are sent as they stand in the field, even while it is disabled.
    connect(switchButton, &QPushButton::clicked, this, [this] {
        if (enabled_)
            emit disableRequested();
        else
            emit enableRequested(inspectorEdit->text(), rangesEdit->text());
    });
    // Starts switched off with the ranges field locked, until a later call reports a list without
    // types.
    showState(false, {}, {}, 0, true);
}

// Fills an empty field only, so a name already typed is kept.
void OutputTestsPane::setInspector(const QString &name)
{
    if (inspectorEdit->text().isEmpty())
        inspectorEdit->setText(name);
}

// Changes the label alone: the button and the fields keep their state, and the next showState
// replaces the message.
void OutputTestsPane::showProblem(const QString &text)
{
    stateLabel->setStyleSheet(QStringLiteral("color: #c00000"));
    stateLabel->setText(text);
}

void OutputTestsPane::showState(
    bool enabled, const QString &inspector, const QString &offReason, int outputs, bool listHasTypes)
{
    // Decides which request the next click emits, so it has to change together with the button's
    // caption.
    enabled_ = enabled;
    switchButton->setText(
        enabled ? QStringLiteral("出力テストを無効にする") : QStringLiteral("出力テストを有効にする"));
    // The name and ranges are locked while the tests are on.
    inspectorEdit->setEnabled(!enabled);
    rangesEdit->setEnabled(!enabled && !listHasTypes);
    if (enabled) {
        stateLabel->setStyleSheet(QStringLiteral("color: #ffffff; background: #c00000; padding: 4px"));
        stateLabel->setText(
            QStringLiteral("出力テスト有効 (確認者: %1)　スマホから I/O リストの出力 %2 点を操作できます")
                .arg(inspector)
                .arg(outputs));
        return;
    }
    // Clears the red left by the enabled state or by showProblem.
    stateLabel->setStyleSheet({});
    stateLabel->setText(offReason.isEmpty() ? QStringLiteral("出力テストは無効です")
                                            : QStringLiteral("出力テストは無効です: %1").arg(offReason));
}

} // namespace orvanel
