/*
 * Runs PLC calls on a second thread and brings their answers back. post numbers a job and queues
 * it to worker_, run executes it there, and deliver, back on the asking thread, runs what the job
 * returned. The numbers also serve interruption, which covers the jobs up to interruptedThrough_.
 * Once end was called, post and deliver do nothing.
 */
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
    // Signals, not invocations, carry the hops: a job to the link's thread, its answer back.
    connect(
        this, &LinkThread::posted, worker_, [this](quint64 number, const Job &job) { run(number, job); },
        Qt::QueuedConnection);
    connect(this, &LinkThread::answered, this, &LinkThread::deliver, Qt::QueuedConnection);
    // With jobs 1 to 3 asked, interrupt stores 3: this is then true for jobs 1 to 3 and false for
    // job 4.
    plc_.setInterruption([this] { return running_ <= interruptedThrough_.load(); });
    thread_.start();
}

LinkThread::~LinkThread()
{
    end({});
    delete worker_;
}

void LinkThread::post(const Job &job)
{
    if (ended_)
        return;
    ++pending_;
    emit posted(++asked_, job, QPrivateSignal());
}

void LinkThread::run(quint64 number, const Job &job)
{
    running_ = number;
    std::function<void()> answer;
    try {
        answer = job(plc_);
    } catch (const std::exception &error) {
        // Jobs catch what the PLC throws; this is a fault of the program's own.
        qCWarning(lcPlc).noquote() << "a job on the link failed:" << exceptionMessage(error);
    }
    // Sent with an empty answer when the job threw, so that deliver still lowers pending_.
    emit answered(answer, QPrivateSignal());
}

void LinkThread::deliver(const std::function<void()> &answer)
{
    if (ended_)
        return;
    // Lowered before the answer runs: an answer that posts again raises it to 1, and settled waits
    // for that job.
    --pending_;
    if (answer)
        answer();
    if (pending_ == 0)
        emit settled();
}

void LinkThread::interrupt()
{
    interruptedThrough_ = asked_;
}

void LinkThread::end(const std::function<void(PlcAccess &)> &last)
{
    if (ended_)
        return;
    // Comes before the last job takes its number, which then lies above interruptedThrough_ and
    // may still use the link.
    interrupt();
    ended_ = true;
    pending_ = 0;
    const Job lastJob = [last](PlcAccess &plc) {
        try {
            if (last)
                last(plc);
        } catch (const std::exception &error) {
            qCInfo(lcPlc).noquote() << "at the end:" << exceptionMessage(error);
        }
        QThread::currentThread()->quit();
        return std::function<void()>();
    };
    // Emitted directly, since post refuses once ended_ is set.
    emit posted(++asked_, lastJob, QPrivateSignal());
    if (!thread_.wait(QDeadlineTimer(kEndGrace))) {
        interruptedThrough_ = std::numeric_limits<quint64>::max();
        thread_.wait();
    }
}

} // namespace orvanel
