#pragma once

#include <QString>
#include <cstdint>
#include <utility>

namespace orvanel {

// What readDevice and writeDevice reach.
enum class DeviceKind : int {
    Relay = 0, // one relay: value 1 for ON, 0 for OFF
    ChannelWord = 25, // the 16 relays of a channel as one word, bit k = relay + k
};

// A relay as the PLC is asked for it: 1 to kMaxDigits decimal digits, kept as written, so
// that "0500" and "500" name relay 500 each in their own way on the wire. Outside text is
// checked once, where it becomes an address: a sign, a blank, a letter or a line end could
// change the request the text is put in.
class RelayAddress {
public:
    static constexpr int kMaxDigits = 9; // the host link's hostlink::kMaxRelayDigits

    // Throws PlcError naming the text when it is not 1 to kMaxDigits decimal digits.
    static RelayAddress fromText(QStringView text);
    // The number with at least minimumDigits digits, zeros in front; throws PlcError as
    // fromText does for a negative or too long number.
    static RelayAddress fromNumber(std::int64_t relay, int minimumDigits = 1);

    const QString &text() const { return digits_; }
    std::int64_t number() const { return digits_.toLongLong(); }
    bool operator==(const RelayAddress &) const = default;

private:
    explicit RelayAddress(QString digits)
        : digits_(std::move(digits))
    {
    }

    QString digits_;
};

} // namespace orvanel
