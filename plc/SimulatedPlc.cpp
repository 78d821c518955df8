#include "plc/SimulatedPlc.h"

#include "core/Errors.h"

#include <QDateTime>

namespace orvanel {

namespace {

constexpr std::int64_t kRunningLightFirst = 0;
constexpr std::int64_t kRunningLightLength = 8;
constexpr std::int64_t kBlinkingRelay = 100;
constexpr std::int64_t kDemoStepMs = 1000;

std::int64_t systemClock()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

SimulatedPlc::SimulatedPlc(bool demo, Clock clock)
    : demo_(demo)
    , clock_(clock ? std::move(clock) : Clock(systemClock))
{
}

void SimulatedPlc::setPeer(const QString &peer)
{
    peer_ = peer;
}

void SimulatedPlc::setModel(std::int32_t modelCode)
{
    modelCode_ = modelCode;
}

void SimulatedPlc::connect()
{
    switch (connectOutcome_) {
    case ConnectOutcome::Links:
        active_ = true;
        break;
    case ConnectOutcome::StaysInactive:
        active_ = false;
        break;
    case ConnectOutcome::Throws:
        throw PlcError(QStringLiteral("PLC に接続できません"));
    }
}

void SimulatedPlc::disconnect()
{
    active_ = false;
}

std::int32_t SimulatedPlc::readDevice(DeviceKind kind, const RelayAddress &relay)
{
    countRead(relay);
    const std::int64_t first = relay.number();
    if (kind == DeviceKind::Relay)
        return currentValue(first);
    return channelWord(first);
}

void SimulatedPlc::readWords(const RelayAddress &first, std::span<std::uint16_t> words)
{
    countRead(first);
    for (std::size_t k = 0; k < words.size(); ++k)
        words[k] = static_cast<std::uint16_t>(channelWord(first.number() + std::int64_t(k) * 100));
}

std::int32_t SimulatedPlc::channelWord(std::int64_t first) const
{
    std::int32_t word = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (currentValue(first + bit) != 0)
            word |= 1 << bit;
    return word;
}

void SimulatedPlc::writeDevice(DeviceKind kind, const RelayAddress &relay, std::int32_t value)
{
    requireLink();
    ++writeCount_;
    if (kind != DeviceKind::Relay)
        throw PlcError(QStringLiteral("デバイス種別 %1 には書き込めません").arg(int(kind)));
    setRelay(relay.number(), value);
}

void SimulatedPlc::setRelay(std::int64_t relay, std::int32_t value)
{
    if (value == 0)
        values_.remove(relay);
    else
        values_.insert(relay, value);
}

std::int32_t SimulatedPlc::relay(std::int64_t relay) const
{
    return currentValue(relay);
}

void SimulatedPlc::setWord(std::int64_t firstRelay, std::uint32_t word)
{
    for (int bit = 0; bit < 16; ++bit)
        setRelay(firstRelay + bit, (word >> bit) & 1U);
}

void SimulatedPlc::force(std::int64_t relay, std::int32_t value)
{
    forced_.insert(relay, value);
}

void SimulatedPlc::countRead(const RelayAddress &relay)
{
    requireLink();
    ++readCount_;
    if (failingRead_ > 0 && --failingRead_ == 0)
        throw PlcError(QStringLiteral("PLC からの読み出しに失敗しました (%1)").arg(relay.text()));
}

void SimulatedPlc::requireLink() const
{
    if (!active_)
        throw PlcError(QStringLiteral("PLC と接続されていません"));
}

std::int32_t SimulatedPlc::currentValue(std::int64_t relay) const
{
    if (const auto held = forced_.constFind(relay); held != forced_.cend())
        return *held;
    if (const auto driven = demoValue(relay))
        return *driven;
    return values_.value(relay, 0);
}

std::optional<std::int32_t> SimulatedPlc::demoValue(std::int64_t relay) const
{
    if (!demo_)
        return std::nullopt;
    const std::int64_t step = clock_() / kDemoStepMs;
    if (relay >= kRunningLightFirst && relay < kRunningLightFirst + kRunningLightLength)
        return relay - kRunningLightFirst == step % kRunningLightLength ? 1 : 0;
    if (relay == kBlinkingRelay)
        return step % 2 == 0 ? 1 : 0;
    return std::nullopt;
}

bool isSimulatedPlc(const PlcAccess &plc)
{
    return dynamic_cast<const SimulatedPlc *>(&plc) != nullptr;
}

} // namespace orvanel
