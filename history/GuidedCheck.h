#pragma once

#include "history/CheckState.h"

#include <QObject>
#include <optional>

namespace orvanel {

class Checklist;

// What the guide waits for of the awaited device.
enum class Awaiting : std::uint8_t { On, Off };

// The device the guide awaits, as the tab and the phone show it.
struct GuideStep {
    RelayNumber relay = 0;
    QString comment;
    Awaiting awaiting = Awaiting::On;
    bool operator==(const GuideStep &) const = default;
};

// The guided check: one listed device is awaited at a time, until it has been seen ON and
// then OFF (済) or it is marked (対象外, NG, 保留), and then the next one still unchecked (未,
// or 要再確認 after a revised list) in the list's order comes up.
class CheckGuide {
public:
    std::optional<RelayNumber> awaited() const { return awaited_; }
    // 次の確認: the first unchecked device after the awaited one in list order, going round
    // to the start; none when no device is left unchecked.
    void next(const CheckState &state);
    // The device tapped, held (保留) ones too; false for one not listed or done with
    // (済, 対象外, NG).
    bool pick(const CheckState &state, RelayNumber relay);
    void stop() { awaited_.reset(); }
    // After the check changed: an awaited device that is done with, newly held or no
    // longer listed gives way to the next. Returns the device when it became 済.
    std::optional<RelayNumber> follow(const CheckState &state);
    std::optional<GuideStep> step(const CheckState &state) const;

private:
    void await(const DeviceCheck &device);
    bool givesWay(const CheckState &state) const;

    std::optional<RelayNumber> awaited_;
    // Its mark when it came up: a held device may be picked, but a new 保留 skips it.
    DeviceMark markWhenAwaited_;
};

// The guide over the checklist in use: it follows every change of the check and tells
// the tab, the phone and whoever wants to know the awaited device.
class GuidedCheck : public QObject {
    Q_OBJECT
public:
    explicit GuidedCheck(const Checklist &checklist, QObject *parent = nullptr);

    std::optional<RelayNumber> awaited() const { return guide_.awaited(); }
    std::optional<GuideStep> step() const;
    void next();
    bool pick(RelayNumber relay);

signals:
    // Another device came up, its awaited edge changed, or the guide ended; done names the
    // device that became 済 just before.
    void stepChanged(std::optional<orvanel::RelayNumber> done);

private:
    void follow();
    void tell(std::optional<RelayNumber> done);

    const Checklist &checklist_;
    CheckGuide guide_;
    std::optional<GuideStep> told_;
};

// "ON を待っています" or "OFF を待っています".
QString awaitingText(Awaiting awaiting);

} // namespace orvanel
