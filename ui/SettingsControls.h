#pragma once

#include "core/Settings.h"

class QComboBox;
class QLineEdit;

namespace orvanel {

// The settings' view of the main window: the port and model lists, the comment file box
// and the two scale boxes with the scales they apply.
class SettingsControls : public SettingsView {
public:
    struct Controls {
        QComboBox *portList;
        QComboBox *modelList;
        QLineEdit *commentFile;
        QLineEdit *textScale;
        QLineEdit *widthScale;
        const double &currentTextScale;
        const double &currentWidthScale;
    };

    explicit SettingsControls(const Controls &controls)
        : controls_(controls)
    {
    }

    int entryCount(List list) const override;
    int selectedEntry(List list) const override;
    void selectEntry(List list, int index) override;
    QString text(Field field) const override;
    void setText(Field field, const QString &text) override;
    double currentScale(Field field) const override;

private:
    QComboBox *listOf(List list) const;
    QLineEdit *editOf(Field field) const;

    Controls controls_;
};

} // namespace orvanel
