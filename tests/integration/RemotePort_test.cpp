#include "remote/RemotePort.h"
#include "support/FormUnderTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <cerrno>
#include <cstddef>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ORVANEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANEL_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef ORVANEL_ADDRESS_SANITIZER
// From the sanitizer runtime (GCC installs no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace orvanel {
namespace {

void pumpEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class Condition> bool pumpUntil(Condition condition, int milliseconds = 5000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        pumpEventsFor(5);
    }
    return true;
}

// A pseudo-terminal pair joined by socat: the program opens one end, the test is the
// remote unit on the other. Link names carry the process id, because the serial port
// locks a device by its file name.
class PtyPair {
public:
    explicit PtyPair(const QString &folder)
        : programEnd(QStringLiteral("%1/remote-%2-a").arg(folder).arg(QCoreApplication::applicationPid()))
        , remoteEnd(QStringLiteral("%1/remote-%2-b").arg(folder).arg(QCoreApplication::applicationPid()))
    {
        socat_.start(QStringLiteral("socat"),
            { QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0,link=") + programEnd,
                QStringLiteral("pty,raw,echo=0,link=") + remoteEnd });
        ready = socat_.waitForStarted(5000)
            && pumpUntil([this] { return QFileInfo::exists(programEnd) && QFileInfo::exists(remoteEnd); });
    }
    ~PtyPair() { vanish(); }

    void vanish()
    {
        if (socat_.state() == QProcess::NotRunning)
            return;
        socat_.kill();
        socat_.waitForFinished(5000);
    }

    const QString programEnd;
    const QString remoteEnd;
    bool ready = false;

private:
    QProcess socat_;
};

// The remote unit: a plain descriptor on its end of the line. Every wait pumps the
// program's event loop and is bounded.
class RemoteUnit {
public:
    explicit RemoteUnit(const QString &device)
        : fd_(::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~RemoteUnit()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }

    bool send(QByteArrayView bytes)
    {
        const QDeadlineTimer deadline(20000);
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t written = ::write(fd_, bytes.data() + done, std::size_t(bytes.size() - done));
            if (written > 0)
                done += written;
            else if (written < 0 && errno != EAGAIN)
                return false;
            else if (deadline.hasExpired())
                return false;
            else
                pumpEventsFor(1);
        }
        return true;
    }
    // Everything received once `lines` reply lines are in, or when the wait ends.
    QByteArray receiveLines(int lines, int milliseconds = 5000)
    {
        pumpUntil([&] { return readAvailable().count("\r\n") >= lines; }, milliseconds);
        return std::exchange(received_, {});
    }
    // Everything that comes within the time.
    QByteArray receiveFor(int milliseconds)
    {
        pumpUntil([&] { return readAvailable(), false; }, milliseconds);
        return std::exchange(received_, {});
    }
    QByteArray exchange(QByteArrayView command, int lines = 1)
    {
        return send(command) ? receiveLines(lines) : QByteArray("(not sent)");
    }

private:
    const QByteArray &readAvailable()
    {
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(fd_, buffer, sizeof buffer)) > 0)
            received_.append(buffer, got);
        return received_;
    }

    int fd_;
    QByteArray received_;
};

QByteArray zeros(int count)
{
    return QByteArray(count, '0');
}

// The memory this process uses, in kB: its resident memory, or under AddressSanitizer,
// whose quarantine keeps freed blocks resident for a while, the heap blocks in use.
qint64 memoryInUseKb()
{
#ifdef ORVANEL_ADDRESS_SANITIZER
    return qint64(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
#endif
}

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Dialogs whose error report keeps the event loop running for a while, like a real
// modal box that the user has not closed yet.
class ModalDialogs : public test::RecordingDialogs {
public:
    void showError(const QString &message) override
    {
        RecordingDialogs::showError(message);
        if (whileOpen)
            whileOpen();
    }
    std::function<void()> whileOpen;
};

template <class DialogsType = test::RecordingDialogs> class RemoteLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ready) << "socat did not make the pseudo-terminal pair";
        ASSERT_TRUE(remote.isOpen());
        ASSERT_EQ(form().ui.portList->count(), 1);
        ASSERT_EQ(form().ui.portList->itemText(0), "COM3.");
        under.plc.setRelay(3, 1);
        form().commentTable().setCell(0, 1, QStringLiteral("3"));
        form().commentTable().setCell(1, 1, QStringLiteral("原点"));
        form().ui.portList->setCurrentIndex(0);
        form().ui.modelList->setCurrentIndex(0);
        form().ui.openButton->click();
        ASSERT_TRUE(form().remotePort().isOpen());
        ASSERT_FALSE(form().ui.portList->isEnabled());
        // The first monitor cycle finds relay 0003 ON.
        ASSERT_TRUE(pumpUntil([this] { return form().ui.lastRelayEdit->text() == "0003"; }));
    }
    test::TestWindow &form() { return *under.form; }

    QTemporaryDir folder;
    PtyPair pty { folder.path() };
    test::BasicFormUnderTest<DialogsType> under { QStringLiteral("COM3=%1\n").arg(pty.programEnd) };
    RemoteUnit remote { pty.remoteEnd };
};

using RemoteUnitOnTheLine = RemoteLink<>;

TEST_F(RemoteUnitOnTheLine, ConversationGetsTheExactReplyBytes)
{
    const QByteArray current = "0008" + zeros(36);
    EXPECT_EQ(remote.exchange("CPU\r\n"), "KV-7000\r\n");
    EXPECT_EQ(remote.exchange("RD\r\n"), current + zeros(40) + " 0000 \x8c\xb4\x93\x5f\r\n");
    EXPECT_EQ(remote.exchange("  RD\t\r\n"), current + current + " 0000 \x8c\xb4\x93\x5f\r\n");
    EXPECT_EQ(remote.exchange("WR 0500\r\n"), "ON\r\n");
    EXPECT_EQ(under.plc.relay(500), 1);
    EXPECT_EQ(remote.exchange("CF 1000\r\n"), "OK\r\n");
    EXPECT_EQ(form().ui.headEdit->text(), "1000");
    EXPECT_EQ(remote.exchange("cpu\r\n"), "??\r\n");
    EXPECT_TRUE(under.dialogs.nothingShown());
}

// The window's thread never waits for the voice: while an announcement is spoken, the
// remote unit is answered. (How fast: bench/SpeakingWindow_bench.)
TEST_F(RemoteUnitOnTheLine, IsAnsweredWhileTheWindowSpeaks)
{
    under.voice->setSpeakingTime(std::chrono::hours(1));
    form().ui.speechCheck->setChecked(true);
    under.plc.setRelay(4, 1);
    ASSERT_TRUE(pumpUntil([this] { return under.voice->isSpeaking(); }));
    EXPECT_EQ(remote.exchange("CPU\r\n"), "KV-7000\r\n");
    EXPECT_EQ(remote.exchange("RD\r\n").left(4), "0018");
    EXPECT_TRUE(under.voice->isSpeaking());
    under.voice->release();
}

TEST_F(RemoteUnitOnTheLine, TwoLinesInOneWriteAndOneLineByteByByte)
{
    EXPECT_EQ(remote.exchange("CPU\r\nCF 0000\r\n", 2), "KV-7000\r\nOK\r\n");

    for (const char byte : QByteArray("WR 0500\r")) {
        ASSERT_TRUE(remote.send(QByteArrayView(&byte, 1)));
        EXPECT_EQ(remote.receiveFor(20), "");
    }
    EXPECT_EQ(remote.exchange("\n"), "ON\r\n");
}

// OPEN on an open port opens it again and re-arms the detector: a half line from before
// is gone, the line after it is answered.
TEST_F(RemoteUnitOnTheLine, OpenAgainDropsAHalfLineAndListensOn)
{
    ASSERT_TRUE(remote.send("CP"));
    EXPECT_EQ(remote.receiveFor(100), "");
    form().ui.openButton->click();
    ASSERT_TRUE(form().remotePort().isOpen());
    EXPECT_EQ(remote.exchange("U\r\n"), "??\r\n");
    EXPECT_EQ(remote.exchange("CPU\r\n"), "KV-7000\r\n");
}

TEST_F(RemoteUnitOnTheLine, WriteWithTheLinkDownSendsNoReplyAndTheNextLineIsAnswered)
{
    under.plc.dropLink();
    ASSERT_TRUE(remote.send("WR 0500\r\n"));
    EXPECT_EQ(remote.receiveFor(300), "");
    EXPECT_EQ(under.dialogs.errors, QStringList { QStringLiteral("PLC と接続されていません.") });
    EXPECT_EQ(remote.exchange("CPU\r\n"), "KV-7000\r\n");
}

TEST_F(RemoteUnitOnTheLine, BadInputLeavesTheProgramAnsweringWithBoundedMemory)
{
    // Warm up every path, so that the measurement sees only what the bad input costs.
    ASSERT_EQ(remote.exchange(QByteArray(10'000, 'w') + "\r\n"), "??\r\n");
    QByteArray noise(1 << 20, '\0');
    QRandomGenerator random(1234);
    for (char &byte : noise)
        byte = char(random.bounded(256));
    noise.replace('\n', 'n'); // no line end anywhere
    const qint64 before = memoryInUseKb();

    ASSERT_TRUE(remote.send(noise));
    EXPECT_EQ(remote.exchange("\r\n"), "??\r\n");
    EXPECT_LT(memoryInUseKb() - before, 512) << "kB grown while 1 MB without a line end came in";

    EXPECT_EQ(remote.exchange(QByteArray("\0\0RD\0\r\n", 8)).left(4), "0008");
    EXPECT_EQ(remote.exchange("\x81\xff\xa0\x85\r\n"), "??\r\n");
    EXPECT_EQ(remote.exchange("CF " + QByteArray(100'000, '1') + "\r\n"), "??\r\n");
    EXPECT_EQ(form().ui.headEdit->text(), "0000");
    EXPECT_EQ(remote.exchange("CPU\r\n"), "KV-7000\r\n");
    EXPECT_TRUE(under.dialogs.nothingShown());
}

// A peer that sends commands and never reads the answers: the replies that do not fit
// the output buffer are dropped instead of piling up.
TEST_F(RemoteUnitOnTheLine, RepliesNobodyReadsDoNotPileUp)
{
    QByteArray flood;
    for (int i = 0; i < 3000; ++i)
        flood += "RD\r\n";
    ASSERT_TRUE(remote.send(flood));
    pumpEventsFor(300);
    EXPECT_LE(form().remotePort().bytesWaitingToBeSent(), RemotePort::kBufferBytes + 200);

    remote.receiveFor(500);
    EXPECT_EQ(remote.exchange("CPU\r\n"), "KV-7000\r\n");
}

TEST_F(RemoteUnitOnTheLine, VanishedPeerClosesThePortWithoutSpinning)
{
    pty.vanish();
    EXPECT_TRUE(pumpUntil([this] { return !form().remotePort().isOpen(); }));
    EXPECT_TRUE(form().ui.portList->isEnabled());

    const double cpuBefore = processCpuSeconds();
    pumpEventsFor(500);
    EXPECT_LT(processCpuSeconds() - cpuBefore, 0.1) << "CPU seconds spent idling after the close";
}

using RemoteUnitWhileABoxIsOpen = RemoteLink<ModalDialogs>;

// A line that comes while the error box of the previous one is still open is answered
// once the box closes, without more bytes having to arrive.
TEST_F(RemoteUnitWhileABoxIsOpen, TheNextLineIsAnsweredAfterTheBoxCloses)
{
    under.plc.dropLink();
    under.dialogs.whileOpen = [this] {
        remote.send("CPU\r\n");
        pumpEventsFor(300);
        EXPECT_EQ(form().ui.remoteLineLabel->text(), "WR 0500")
            << "a second line was handled inside the first";
    };
    ASSERT_TRUE(remote.send("WR 0500\r\n"));
    EXPECT_EQ(remote.receiveLines(1), "KV-7000\r\n");
    EXPECT_EQ(under.dialogs.errors.size(), 1);
}

} // namespace
} // namespace orvanel
