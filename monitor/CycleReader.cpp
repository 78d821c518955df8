#include "monitor/CycleReader.h"

#include "core/Errors.h"
#include "plc/PlcAccess.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

namespace orvanel {

namespace {

std::int64_t steadyClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString seconds(std::int64_t ms, int decimals)
{
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', decimals);
}

// The plan's listed relays that the cycle does not read, and why; empty when it reads all.
QString planNotice(const ReadPlan &plan)
{
    QStringList reasons;
    if (!plan.beyondBound.empty())
        reasons << QStringLiteral(
            "1 サイクルに読むのは画面の %1 ワードのほか %2 ワード、約 %3 秒までです: %4")
                       .arg(kWindowChannels)
                       .arg(kMaxListWords)
                       .arg(seconds(kMaxListReadTime.count(), 0), deviceList(plan.beyondBound));
    if (!plan.notRelays.empty())
        reasons << QStringLiteral("リレー番号ではありません: %1").arg(deviceList(plan.notRelays));
    if (reasons.isEmpty())
        return {};
    return unreadNotice(plan.beyondBound.size() + plan.notRelays.size(), reasons);
}

void addChannelRelays(std::vector<RelayNumber> &relays, RelayNumber first, std::uint16_t bits)
{
    for (int bit = 0; bit < kBitsPerChannel; ++bit)
        if ((bits >> bit) & 1U)
            relays.push_back(first + bit);
}

} // namespace

CycleReader::CycleReader(Clock clock)
    : clock_(clock ? std::move(clock) : Clock(steadyClock))
{
}

// The words are handed over only once every request of the cycle has been answered.
CycleReads CycleReader::read(PlcAccess &plc, const ReadOrder &order)
{
    CycleReads reads;
    reads.head = order.head;
    reads.start = clock_();
    planFor(plc, order);
    while (!readRequests(plc, reads.start, reads.words))
        planFor(plc, order);
    reads.end = clock_();
    reads.plan = plan_;
    reads.notices = std::exchange(notices_, {});
    return reads;
}

void CycleReader::planFor(PlcAccess &plc, const ReadOrder &order)
{
    const ReadCost cost = plc.readCost();
    if (order.listed != plannedList_) {
        refused_.clear();
        unreadTold_ = false;
    } else if (plan_ && order.head == plannedHead_ && cost == plannedCost_) {
        return;
    }
    std::vector<RelayNumber> listed;
    if (order.listed)
        std::set_difference(order.listed->begin(), order.listed->end(), refused_.begin(), refused_.end(),
            std::back_inserter(listed));
    plan_ = std::make_shared<const ReadPlan>(planReads(order.head, listed, cost));
    plannedHead_ = order.head;
    plannedCost_ = cost;
    plannedList_ = order.listed;
    if (!unreadTold_) {
        if (QString notice = planNotice(*plan_); !notice.isEmpty())
            notices_.push_back(std::move(notice));
        unreadTold_ = true;
    }
}

// Each request is bounded by the PLC link; the bound on all of them together keeps a PLC
// that answers just in time from stretching the cycle many times over. False when the PLC
// refused a request for listed relays as out of its range: they are left out and the reads
// begin again.
bool CycleReader::readRequests(PlcAccess &plc, std::int64_t start, std::vector<std::uint16_t> &words)
{
    words.assign(std::size_t(plan_->wordCount()), 0);
    std::size_t offset = 0;
    for (std::size_t k = 0; k < plan_->requests.size(); ++k) {
        readingRequest_ = k;
        const ReadRequest &request = plan_->requests[k];
        const auto requestWords = std::span(words).subspan(offset, std::size_t(request.words));
        try {
            plc.readWords(RelayAddress::fromNumber(request.first, 4), requestWords);
        } catch (const PlcRangeError &) {
            if (!leaveOutRefusedRequest(plc))
                throw;
            return false;
        }
        offset += requestWords.size();
        const std::int64_t taken = clock_() - start;
        const auto reads = std::int64_t(k + 1);
        if (taken > kReadTimeLimit.count())
            throw PlcError(
                QStringLiteral("PLC の応答が遅すぎます: %1 回の読み出しに %2 秒 (1 回 %3 秒) かかりました。"
                               "1 サイクルの読み出しは %4 秒までです")
                    .arg(reads)
                    .arg(seconds(taken, 1), seconds(taken / reads, 2), seconds(kReadTimeLimit.count(), 0)));
    }
    return true;
}

// A PLC's relays run from the first to its last one: a refused request reaches past the
// last. Of the listed channels it carried, those past the last one are found with a
// read of one word each, halving the channels in doubt each time, and left out. False
// when none is (the window's own words are out of range).
bool CycleReader::leaveOutRefusedRequest(PlcAccess &plc)
{
    int first = 0;
    for (std::size_t k = 0; k < readingRequest_; ++k)
        first += plan_->requests[k].words;
    const int end = first + plan_->requests[readingRequest_].words;
    std::vector<const WatchedChannel *> carried;
    for (const WatchedChannel &channel : plan_->watched)
        if (channel.word >= first && channel.word < end)
            carried.push_back(&channel);
    std::size_t answered = 0;
    std::size_t refusedFrom = carried.size();
    while (answered < refusedFrom) {
        const std::size_t probe = (answered + refusedFrom) / 2;
        std::uint16_t word = 0;
        try {
            plc.readWords(RelayAddress::fromNumber(carried[probe]->first, 4), std::span(&word, 1));
            answered = probe + 1;
        } catch (const PlcRangeError &) {
            refusedFrom = probe;
        }
    }
    std::vector<RelayNumber> refused;
    for (std::size_t k = refusedFrom; k < carried.size(); ++k)
        addChannelRelays(refused, carried[k]->first, carried[k]->listed);
    if (refused.empty())
        return false;
    notices_.push_back(unreadNotice(refused.size(),
        { QStringLiteral("PLC が範囲外として読み出しを拒否しました: %1").arg(deviceList(refused)) }));
    std::vector<RelayNumber> merged;
    std::merge(refused_.begin(), refused_.end(), refused.begin(), refused.end(), std::back_inserter(merged));
    refused_ = std::move(merged);
    plan_.reset();
    return true;
}

} // namespace orvanel
