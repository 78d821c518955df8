#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>

namespace orvanel {

class PlcAccess;

// What a call on the PLC link gave: its value, or what it threw instead.
template <class T> struct LinkAnswer {
    T value {};
    std::exception_ptr failure;
};

// The PLC link on a thread of its own, so that the window's thread never waits on it.
// Every call to the PLC is a job that runs there, one after the other in the order asked;
// what a job gives back crosses one queued hop to the thread that made the LinkThread and
// runs there. The PLC's own Qt objects (a socket, a serial port) are made and destroyed by
// its calls, so they live on the link's thread too.
//
// Threads: every member is called on the thread that made it; the jobs run on the link's.
class LinkThread : public QObject {
    Q_OBJECT
public:
    // Runs on the link's thread with the PLC; returns what then runs on the asking thread.
    using Job = std::function<std::function<void()>(PlcAccess &plc)>;
    // How long the last job at the end may take before it is interrupted too.
    static constexpr std::chrono::milliseconds kEndGrace { 300 };

    // The PLC is the link's from here on: only jobs may call it.
    explicit LinkThread(PlcAccess &plc, QObject *parent = nullptr);
    ~LinkThread() override;
    LinkThread(const LinkThread &) = delete;
    LinkThread &operator=(const LinkThread &) = delete;

    void post(const Job &job);
    // A call on the link, its answer handed to done on the asking thread.
    template <class T>
    void ask(std::function<T(PlcAccess &)> call, std::function<void(const LinkAnswer<T> &)> done)
    {
        post([call = std::move(call), done = std::move(done)](PlcAccess &plc) {
            LinkAnswer<T> answer;
            try {
                answer.value = call(plc);
            } catch (...) {
                answer.failure = std::current_exception();
            }
            return std::function<void()>([done, answer = std::move(answer)] { done(answer); });
        });
    }

    // Every job asked so far stops waiting on the link at once (its PLC call throws
    // PlcInterrupted); jobs asked from now on wait as usual. CLOSE does this.
    void interrupt();
    // Interrupts, runs last (the PLC's disconnect), and ends the thread. What the jobs
    // give back is dropped from now on. A last job still waiting after kEndGrace is
    // interrupted too. Later jobs are not run.
    void end(const std::function<void(PlcAccess &)> &last);

    // Whether a job was asked whose answer has not been handled yet.
    bool busy() const { return pending_ > 0; }

signals:
    // The answer of the last job asked was handled: the link has nothing more to do.
    void settled();
    // The two hops of a job: asked, to the link's thread; its answer, back to the asking one.
    void posted(quint64 number, const Job &job, QPrivateSignal);
    void answered(const std::function<void()> &answer, QPrivateSignal);

private:
    void run(quint64 number, const Job &job);
    void deliver(const std::function<void()> &answer);

    PlcAccess &plc_;
    QThread thread_;
    QObject *worker_; // lives on the link's thread: jobs are queued to it
    int pending_ = 0;
    bool ended_ = false;
    quint64 asked_ = 0; // jobs asked, numbered from 1
    quint64 running_ = 0; // the job running, on the link's thread
    std::atomic<quint64> interruptedThrough_ = 0;
};

} // namespace orvanel
