#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace orvanel {

// Takes a local file dropped onto a widget (the first, when several are): the widget
// accepts the drag while it carries a local file, and the file's path goes to the callback.
class FileDrop : public QObject {
public:
    FileDrop(QWidget *target, std::function<void(const QString &)> dropped);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QString &)> dropped_;
};

} // namespace orvanel
