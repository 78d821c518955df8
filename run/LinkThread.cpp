#include "run/LinkThread.h"

#include "core/Errors.h"
#include "core/Logging.h"
#include "plc/PlcAccess.h"

#include <QDeadlineTimer>
#include <limits>

namespace orvanel {

LinkThread::LinkThread(PlcAccess &plc, QObject *parent)
    : QObject(parent)
    , plc_(plc)
    , worker_(new QObject)
{
    thread_.setObjectName(QStringLiteral("PLC link"));
    worker_->moveToThread(&thread_);
    plc_.setInterruption([this] { return running_ <= interruptedThrough_.load(); });
    thread_.start();
}

LinkThread::~LinkThread()
{
    end({});
    delete worker_;
}

void LinkThread::post(Job job)
{
    if (ended_)
        return;
    const quint64 number = ++asked_;
    ++pending_;
    QMetaObject::invokeMethod(
        worker_,
        [this, number, job = std::move(job)] {
            running_ = number;
            std::function<void()> answer;
            try {
                answer = job(plc_);
            } catch (const std::exception &error) {
                // Jobs catch what the PLC throws; this is a fault of the program's own.
                qCWarning(lcPlc).noquote() << "a job on the link failed:" << exceptionMessage(error);
            }
            QMetaObject::invokeMethod(
                this,
                [this, answer = std::move(answer)] {
                    if (ended_)
                        return;
                    --pending_;
                    if (answer)
                        answer();
                    if (pending_ == 0)
                        emit settled();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void LinkThread::interrupt()
{
    interruptedThrough_ = asked_;
}

void LinkThread::end(const std::function<void(PlcAccess &)> &last)
{
    if (ended_)
        return;
    interrupt();
    ended_ = true;
    pending_ = 0;
    const quint64 lastNumber = ++asked_;
    QMetaObject::invokeMethod(
        worker_,
        [this, lastNumber, last] {
            running_ = lastNumber;
            try {
                if (last)
                    last(plc_);
            } catch (const std::exception &error) {
                qCInfo(lcPlc).noquote() << "at the end:" << exceptionMessage(error);
            }
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    if (!thread_.wait(QDeadlineTimer(kEndGrace))) {
        interruptedThrough_ = std::numeric_limits<quint64>::max();
        thread_.wait();
    }
}

} // namespace orvanel
