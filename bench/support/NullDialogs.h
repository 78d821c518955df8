#pragma once

#include "app/Dialogs.h"

namespace orvanel {

// Shows nothing and answers No: benchmarks must never block on a box.
class NullDialogs : public Dialogs {
public:
    void showInformation(const QString &) override {}
    void showError(const QString &) override {}
    void showPlain(const QString &) override {}
    bool askYesNo(const QString &) override { return false; }
    QString chooseOpenFile(const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &) override { return {}; }
};

} // namespace orvanel
