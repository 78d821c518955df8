/*
 * Filters the events of one widget so that a local file dropped on it reaches a callback, asking
 * droppedFile() the same question while the drag hovers and when it lands.
 */
#include "ui/FileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace orvanel {

namespace {

QString droppedFile(const QMimeData *data)
{
    if (data == nullptr)
        return {};
    // Web links are passed over, so a link followed by a file still yields the file. An empty
    // result means there is nothing to take.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

} // namespace

FileDrop::FileDrop(QWidget *target, std::function<void(const QString &)> dropped)
    : QObject(target)
    , dropped_(std::move(dropped))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // Drag-enter and drag-move events derive from QDropEvent, so one cast serves both.
        auto *drag = static_cast<QDropEvent *>(event);
        if (droppedFile(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString file = droppedFile(drop->mimeData());
        if (file.isEmpty())
            return false;
        drop->acceptProposedAction();
        dropped_(file);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvanel
