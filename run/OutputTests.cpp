/*
 * Switches one PLC output ON for a test and writes back what it was before. hold and pulse go
 * through start, which queues the write on the link's thread; a release, a lost page, a timer, a
 * failure or disable ends the test through returnOutput, and a disconnect through
 * switchOffBeforeDisconnect. test_ holds the one running test, and its number lets a late answer
 * recognise that its test is over. Writes are journaled in the checklist, and cycleRecorded adds
 * the inputs that changed soon after them.
 */
#include "run/OutputTests.h"

#include "core/Errors.h"
#include "core/Logging.h"
#include "history/Checklist.h"
#include "history/HistoryRecorder.h"
#include "plc/PlcAccess.h"
#include "plc/RelayAddress.h"
#include "run/LinkThread.h"
#include "run/RunState.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <algorithm>

namespace orvanel {

namespace {

struct WriteAnswer {
    std::int32_t written = 0;
    std::int32_t readBack = 0;
};

QTimer *singleShot(QObject *parent, const QString &name, int intervalMs)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(name);
    timer->setSingleShot(true);
    timer->setInterval(intervalMs);
    // A coarse timer may fire 5 % late, and the return must come within its bound.
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

// Needs a failure that is set: rethrowing an empty exception_ptr is undefined, so callers test
// answer.failure first.
bool interrupted(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const PlcInterrupted &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return exceptionMessage(error);
    }
}

} // namespace

bool isOutputType(const QString &type)
{
    // NFKC folds full-width letters to plain ones, so " ｏｕｔ " is read as OUT.
    const QString word = type.normalized(QString::NormalizationForm_KC).trimmed().toUpper();
    return word == u"出力" || word == u"OUT" || word == u"OUTPUT" || word == u"Y";
}

// Reads ranges such as "A-B、C", where a part without a hyphen is a range of one relay. One bad
// part refuses the whole text with nullopt, while an empty text gives an empty list.
std::optional<std::vector<RelayRange>> outputRangesOf(const QString &text)
{
    std::vector<RelayRange> ranges;
    // Full-width digits, commas, hyphens and blanks become plain ones here; the ideographic comma
    // does not, so the pattern below names it.
    const QString plain = text.normalized(QString::NormalizationForm_KC);
    for (const QString &part :
        plain.split(QRegularExpression(QStringLiteral("[,、\\s]+")), Qt::SkipEmptyParts)) {
        // A part without a hyphen gives one element, which is both front and back and so both ends
        // of its range.
        const QStringList ends = part.split(u'-');
        if (ends.size() > 2)
            return std::nullopt;
        const std::optional<RelayNumber> first = relayOfDeviceText(ends.front());
        const std::optional<RelayNumber> last = relayOfDeviceText(ends.back());
        if (!first || !last || *last < *first)
            return std::nullopt;
        ranges.push_back({ *first, *last });
    }
    return ranges;
}

QString outputRangesText(const std::vector<RelayRange> &ranges)
{
    QStringList parts;
    for (const RelayRange &range : ranges)
        parts << (range.first == range.last
                ? relayText(range.first)
                : QStringLiteral("%1-%2").arg(relayText(range.first), relayText(range.last)));
    // Joined with a separator that outputRangesOf splits at.
    return parts.join(u", ");
}

// An empty clock falls back to the system's milliseconds since 1970. cycleRecorded subtracts these
// times from those of history entries, so a clock passed in must count on the same scale as the
// history.
OutputTests::OutputTests(
    LinkThread &link, Checklist &checklist, const RunState &state, Clock clock, QObject *parent)
    : QObject(parent)
    , link_(link)
    , checklist_(checklist)
    , state_(state)
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
    , releaseTimer_(singleShot(this, QStringLiteral("outputReleaseTimer"), kReleaseAfterMs))
    , pulseTimer_(singleShot(this, QStringLiteral("outputPulseTimer"), kPulseMs))
    , verifyTimer_(singleShot(this, QStringLiteral("outputVerifyTimer"), kVerifyMs))
    , idleTimer_(singleShot(this, QStringLiteral("outputIdleTimer"), kIdleMs))
{
    // returnOutput needs a running test. That holds in the timer handlers because whatever clears
    // test_ also stops the release, pulse and verify timers.
    connect(releaseTimer_, &QTimer::timeout, this, [this] {
        qCInfo(lcPlc) << "an output's page stopped keeping it ON: returned";
        returnOutput();
    });
    connect(pulseTimer_, &QTimer::timeout, this, [this] { returnOutput(); });
    connect(verifyTimer_, &QTimer::timeout, this, [this] {
        if (test_)
            verify(test_->number);
    });
    connect(idleTimer_, &QTimer::timeout, this,
        [this] { disable(QStringLiteral("30 分間出力テストがなかったため無効にしました")); });
}

OutputTests::~OutputTests() = default;

bool OutputTests::enable(const QString &inspector)
{
    const QString name = inspector.trimmed();
    if (name.isEmpty())
        return false;
    // Enabling again under the same name only restarts the idle time; listeners are told when the
    // state or the inspector differs.
    const bool changed = !enabled_ || name != inspector_;
    enabled_ = true;
    inspector_ = name;
    offReason_.clear();
    restartIdle();
    qCInfo(lcPlc).noquote() << "output tests enabled by" << inspector_;
    if (changed)
        emit enabledChanged();
    return true;
}

void OutputTests::disable(const QString &why)
{
    // The output goes back before the tests are marked off, so disabling in the middle of a hold
    // does not leave it ON.
    if (test_)
        returnOutput();
    idleTimer_->stop();
    // Tests that are already off keep their first reason: when a failed write is followed by a
    // failed return, offReason_ still tells of the write.
    if (!enabled_)
        return;
    enabled_ = false;
    offReason_ = why;
    qCInfo(lcPlc).noquote() << "output tests off:" << why;
    emit enabledChanged();
}

void OutputTests::restartIdle()
{
    idleTimer_->start();
}

void OutputTests::setDeclaredRanges(std::vector<RelayRange> ranges)
{
    declaredRanges_ = std::move(ranges);
    // The ranges decide what outputs() gives for a list without types, so listeners hear of them
    // through the same signal although enabled_ stays as it was.
    emit enabledChanged();
}

// One device with a type makes the whole list count as typed. The declared ranges are then
// ignored, and a device whose own type is empty is no output.
bool OutputTests::listHasTypes() const
{
    const std::span<const DeviceCheck> listed = checklist_.state().listed();
    return std::any_of(listed.begin(), listed.end(),
        [](const DeviceCheck &device) { return !device.details.type.isEmpty(); });
}

bool OutputTests::isOutput(RelayNumber relay) const
{
    return isOutput(relay, listHasTypes());
}

// Callers that go through many relays pass typed in, so that the list is not searched for types
// again at each one.
bool OutputTests::isOutput(RelayNumber relay, bool typed) const
{
    const CheckState &check = checklist_.state();
    const int index = check.indexOf(relay);
    // The listed devices come first in devices(), so an index at or past their count is a device
    // outside the I/O list, which may not be tested.
    if (index < 0 || std::size_t(index) >= check.listed().size())
        return false;
    if (typed)
        return isOutputType(check.devices()[std::size_t(index)].details.type);
    // Both ends belong to the range.
    return std::any_of(declaredRanges_.begin(), declaredRanges_.end(),
        [relay](const RelayRange &range) { return relay >= range.first && relay <= range.last; });
}

std::vector<RelayNumber> OutputTests::outputs() const
{
    std::vector<RelayNumber> relays;
    const bool typed = listHasTypes();
    for (const DeviceCheck &device : checklist_.state().listed())
        if (isOutput(device.relay, typed))
            relays.push_back(device.relay);
    return relays;
}

std::optional<RelayNumber> OutputTests::testing() const
{
    return test_ ? std::optional(test_->relay) : std::nullopt;
}

// An empty text means that the test may start; otherwise it is the reason to show. The checks run
// from the general to the particular, and the first that fails gives the text.
QString OutputTests::refusal(RelayNumber relay) const
{
    if (!enabled_)
        return QStringLiteral("出力テストは PC で有効にされていません");
    if (!isOutput(relay))
        return QStringLiteral("%1 は I/O リストの出力ではありません").arg(relayText(relay));
    if (state_.linkStatus().kind != LinkStatus::Kind::Monitoring)
        return QStringLiteral("PLC を監視していません");
    if (test_)
        return QStringLiteral("%1 をテスト中です。一度に一つの出力だけです").arg(relayText(test_->relay));
    return {};
}

QString OutputTests::hold(RelayNumber relay, const QString &who, OutputPage page)
{
    // A second hold of the same page is the same press.
    if (test_ && !test_->pulse && test_->relay == relay && test_->page == page)
        return keepAlive(relay, page);
    return start(relay, who, page, false);
}

QString OutputTests::pulse(RelayNumber relay, const QString &who, OutputPage page)
{
    return start(relay, who, page, true);
}

// Returns once the write is queued, so an empty result means accepted, not written. What the PLC
// made of it comes later through reported.
QString OutputTests::start(RelayNumber relay, const QString &who, OutputPage page, bool pulse)
{
    if (QString why = refusal(relay); !why.isEmpty())
        return why;
    // before is shared with the jobs on the link's thread, hence the atomic. It stays kUnread
    // until the output has been read, which tells a return whether there is anything to write
    // back.
    test_ = Test { relay, page, who, pulse, ++tests_, std::make_shared<std::atomic<std::int64_t>>(kUnread),
        {} };
    // Both times count from the press, not from the write. Should the pulse end while the write
    // still waits, its return is queued behind it and the order holds.
    restartIdle();
    (pulse ? pulseTimer_ : releaseTimer_)->start();
    const RelayAddress address = RelayAddress::fromNumber(relay);
    link_.ask<WriteAnswer>(
        [address, before = test_->before](PlcAccess &plc) {
            // refusal looked at the link when the button was pressed; it may have gone by the time
            // this job runs.
            if (!plc.isActive())
                throw PlcError(QStringLiteral("PLC につながっていません"));
            // Stored before the write: if the write or the read-back throws, the return still
            // knows the old value.
            before->store(plc.readDevice(DeviceKind::Relay, address));
            plc.writeDevice(DeviceKind::Relay, address, 1);
            return WriteAnswer { 1, plc.readDevice(DeviceKind::Relay, address) };
        },
        [this, number = test_->number, relay, who, pulse](const LinkAnswer<WriteAnswer> &answer) {
            if (answer.failure)
                return failed(answer.failure);
            const OutputWrite write { clock_(), relay, pulse ? OutputAction::PulseOn : OutputAction::HoldOn,
                answer.value.written, answer.value.readBack, who, {} };
            // Journaled even when the test is already over, because the write did reach the PLC;
            // only the follow-up below depends on the test still running.
            journal(write);
            emit reported({ relay, true, who, write.overridden() ? overriddenText() : QString() });
            if (test_ && test_->number == number) {
                test_->started = write;
                // A write already found overridden needs no second look.
                if (!write.overridden())
                    verifyTimer_->start();
            }
        });
    return {};
}

// A program that drives the output writes it back at its next scan, after the first read-back.
void OutputTests::verify(quint64 number)
{
    const RelayAddress address = RelayAddress::fromNumber(test_->relay);
    link_.ask<std::int32_t>([address](PlcAccess &plc) { return plc.readDevice(DeviceKind::Relay, address); },
        [this, number](const LinkAnswer<std::int32_t> &answer) {
            if (answer.failure)
                return failed(answer.failure);
            // The answer may come after the test ended or another began, and then it says nothing
            // about the current one. A value equal to the written one confirms the first read-back
            // and changes nothing.
            if (!test_ || test_->number != number || !test_->started
                || answer.value == test_->started->written)
                return;
            test_->started->readBack = answer.value;
            // The inputs that answered since the write stay with it.
            const auto awaiting = std::find_if(awaitingFeedback_.begin(), awaitingFeedback_.end(),
                [this](const OutputWrite &each) { return each.sameWrite(*test_->started); });
            // journal replaces the waiting entry as a whole, so feedback not copied over here
            // would be lost.
            if (awaiting != awaitingFeedback_.end())
                test_->started->feedback = awaiting->feedback;
            journal(*test_->started);
            emit reported({ test_->relay, true, test_->who, overriddenText() });
        });
}

QString OutputTests::keepAlive(RelayNumber relay, OutputPage page)
{
    // A pulse cannot be prolonged, and a page can keep only the press it made itself. The refusal
    // tells a page whose hold has already been returned that it must press again.
    if (!test_ || test_->pulse || test_->relay != relay || test_->page != page)
        return QStringLiteral("%1 は押されていません。もう一度押してください").arg(relayText(relay));
    // Starting a running timer begins its interval anew, so the output stays ON as long as the
    // calls come less than kReleaseAfterMs apart. The idle timer is left alone.
    releaseTimer_->start();
    return {};
}

QString OutputTests::release(RelayNumber relay, OutputPage page)
{
    if (test_ && !test_->pulse && test_->relay == relay && test_->page == page)
        returnOutput();
    // A late release of a test already returned is no fault of the page's.
    return {};
}

void OutputTests::pageGone(OutputPage page)
{
    // A pulse is left running, since its own timer ends it without the page.
    if (test_ && !test_->pulse && test_->page == page)
        returnOutput();
}

// Writes back what the output was before its test; a test whose write never ran has
// nothing to return.
void OutputTests::returnOutput()
{
    // Copied because test_ is cleared before the return is queued. A new test may then start at
    // once: the link runs jobs in order, so it reads its old value only after this write.
    const Test test = *test_;
    test_.reset();
    releaseTimer_->stop();
    pulseTimer_->stop();
    verifyTimer_->stop();
    const RelayAddress address = RelayAddress::fromNumber(test.relay);
    const OutputAction action = test.pulse ? OutputAction::PulseEnd : OutputAction::Release;
    link_.ask<std::optional<WriteAnswer>>(
        [address, before = test.before](PlcAccess &plc) -> std::optional<WriteAnswer> {
            const std::int64_t value = before->load();
            // The job of start was queued earlier and has run by now, so kUnread means that it
            // failed before its write or never got to the PLC.
            if (value == kUnread)
                return std::nullopt;
            plc.writeDevice(DeviceKind::Relay, address, std::int32_t(value));
            return WriteAnswer { std::int32_t(value), plc.readDevice(DeviceKind::Relay, address) };
        },
        [this, relay = test.relay, who = test.who, action](
            const LinkAnswer<std::optional<WriteAnswer>> &answer) {
            if (answer.failure)
                return failed(answer.failure);
            if (answer.value)
                returned(relay, who, action, answer.value->written, answer.value->readBack);
        });
}

void OutputTests::returned(
    RelayNumber relay, const QString &who, OutputAction action, std::int32_t written, std::int32_t readBack)
{
    const OutputWrite write { clock_(), relay, action, written, readBack, who, {} };
    journal(write);
    // The state reported is the one read back: an output that was ON before its test is reported
    // ON after its return.
    emit reported({ relay, readBack == 1, who, write.overridden() ? overriddenText() : QString() });
}

// A call that failed turns the tests off, and the output under test is returned: a link
// that still answers (a refused or garbled reply) must not leave it ON. A return that fails
// too finds no test left, so nothing tries again by itself. CLOSE's interruption says nothing.
void OutputTests::failed(const std::exception_ptr &failure)
{
    if (interrupted(failure))
        return;
    const QString why = failureText(failure);
    // Reported before disable, which returns the output and clears test_.
    if (test_)
        emit reported({ test_->relay, false, test_->who, why });
    disable(QStringLiteral("PLC との通信に失敗しました: %1").arg(why));
}

void OutputTests::journal(const OutputWrite &write)
{
    checklist_.noteOutputWrite(write);
    // A write that is journaled again, corrected by verify, takes the place of its first entry
    // instead of waiting for feedback twice.
    const auto awaiting = std::find_if(awaitingFeedback_.begin(), awaitingFeedback_.end(),
        [&write](const OutputWrite &each) { return each.sameWrite(write); });
    if (awaiting != awaitingFeedback_.end())
        *awaiting = write;
    else
        awaitingFeedback_.push_back(write);
}

// Credits input changes to the writes they follow. An entry counts for every write still waiting
// whose window it falls in, so one input may appear under two writes.
void OutputTests::cycleRecorded(const RecordedCycle &cycle)
{
    if (awaitingFeedback_.empty())
        return;
    const CheckState &check = checklist_.state();
    const bool typed = listHasTypes();
    for (OutputWrite &write : awaitingFeedback_) {
        bool more = false;
        for (const HistoryEntry &entry : cycle.entries) {
            // A write at 5000 and an entry at 5120 give 120; an entry at 4990 gives -10 and came
            // too early to be an answer.
            const qint64 after = entry.time - write.time;
            const int index = check.indexOf(entry.relay);
            // Outputs and the tested relay itself are no feedback, nor are devices outside the
            // list.
            const bool listedInput = index >= 0 && std::size_t(index) < check.listed().size()
                && entry.relay != write.relay && !isOutput(entry.relay, typed);
            if ((entry.change == Change::On || entry.change == Change::Off) && listedInput && after >= 0
                && after <= OutputWrite::kFeedbackMs && write.feedback.size() < OutputWrite::kMaxFeedback) {
                write.feedback.push_back({ entry.relay, entry.change == Change::On, after });
                more = true;
            }
        }
        // The entry was changed in place, so only the checklist has to be told.
        if (more)
            checklist_.noteOutputWrite(write);
    }
    // The later of the two times decides. A write exactly kFeedbackMs old still stays for the next
    // cycle.
    const qint64 now = std::max(cycle.time, clock_());
    std::erase_if(awaitingFeedback_,
        [now](const OutputWrite &write) { return now - write.time > OutputWrite::kFeedbackMs; });
}

// Ends the test for a disconnect. The caller must run the returned function on the link before
// disconnecting, as Connections does with its BeforeDisconnect; it is empty when no test was
// running.
std::function<void(PlcAccess &)> OutputTests::switchOffBeforeDisconnect(const QString &why)
{
    std::function<void(PlcAccess &)> returnIt;
    if (test_) {
        const Test test = *test_;
        // Cleared here so that disable below finds no test and queues no return of its own, which
        // LinkThread::interrupt would cut short.
        test_.reset();
        releaseTimer_->stop();
        pulseTimer_->stop();
        verifyTimer_->stop();
        const std::int64_t before = test.before->load();
        if (before != kUnread) {
            // Journaled as asked: the link is about to go, and no read-back follows.
            journal({ clock_(), test.relay, test.pulse ? OutputAction::PulseEnd : OutputAction::Release,
                std::int32_t(before), std::int32_t(before), test.who, {} });
            emit reported({ test.relay, before == 1, test.who, {} });
        }
        const RelayAddress address = RelayAddress::fromNumber(test.relay);
        returnIt = [address, before = test.before](PlcAccess &plc) {
            // Read again on the link's thread, since the job of start may have stored the value
            // after this function was made.
            const std::int64_t value = before->load();
            if (value != kUnread && plc.isActive())
                plc.writeDevice(DeviceKind::Relay, address, std::int32_t(value));
        };
    }
    disable(why);
    return returnIt;
}

} // namespace orvanel
