#include "core/AnsiCodePage.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <stdexcept>

namespace orvanel {

namespace {

// iconv's code page 932 is the reference; it is asked once per character to fill two
// tables, which then convert whole files many times faster than iconv itself.

constexpr char16_t kNone = 0xFFFF; // no character, or no code
constexpr char16_t kLeadByte = 0xFFFE;

// Single bytes that Windows maps in code page 932 and iconv's table lacks; both
// directions, so that a file holding them is written back unchanged.
struct ExtraByte {
    unsigned char byte;
    char16_t unit;
};
constexpr ExtraByte kExtraBytes[]
    = { { 0x80, 0x0080 }, { 0xA0, 0xF8F0 }, { 0xFD, 0xF8F1 }, { 0xFE, 0xF8F2 }, { 0xFF, 0xF8F3 } };

class Iconv {
public:
    Iconv(const char *to, const char *from)
        : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv's failure value
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    enum class Outcome { Converted, Incomplete, Invalid };

    // Converts the whole input into at most two output bytes.
    Outcome convert(const void *input, std::size_t length, unsigned char (&output)[4], std::size_t &written)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char *in = static_cast<char *>(const_cast<void *>(input));
        char *out = reinterpret_cast<char *>(output);
        std::size_t outLeft = sizeof output;
        const std::size_t result = iconv(cd_, &in, &length, &out, &outLeft);
        written = sizeof output - outLeft;
        if (result != std::size_t(-1) && length == 0)
            return Outcome::Converted;
        return errno == EINVAL ? Outcome::Incomplete : Outcome::Invalid;
    }

private:
    iconv_t cd_;
};

struct Tables {
    // Decoding: the character of each single byte, kLeadByte for the first byte of a
    // pair, kNone for an invalid byte; and the character of each pair (lead << 8 | trail).
    std::array<char16_t, 256> single {};
    std::array<char16_t, 65536> pair {};
    // Encoding: the code of each UTF-16 unit, one byte below 0x100; kNone when the code
    // page lacks it.
    std::array<char16_t, 65536> code {};

    Tables()
    {
        single.fill(kNone);
        pair.fill(kNone);
        code.fill(kNone);
        Iconv decoder("UTF-16LE", "CP932");
        Iconv encoder("CP932", "UTF-16LE");
        unsigned char output[4];
        std::size_t written = 0;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const unsigned char input[2] = { static_cast<unsigned char>(byte), 0 };
            const Iconv::Outcome outcome = decoder.convert(input, 1, output, written);
            if (outcome == Iconv::Outcome::Converted && written == 2)
                single[byte] = char16_t(output[0] | output[1] << 8);
            else if (outcome == Iconv::Outcome::Incomplete)
                fillPairs(decoder, input[0]);
        }
        for (unsigned unit = 0; unit < 65536; ++unit) {
            if (QChar::isSurrogate(char32_t(unit)))
                continue;
            const char16_t input = char16_t(unit);
            if (encoder.convert(&input, 2, output, written) == Iconv::Outcome::Converted)
                code[unit] = written == 1 ? output[0] : char16_t(output[0] << 8 | output[1]);
        }
        for (const ExtraByte &extra : kExtraBytes) {
            single[extra.byte] = extra.unit;
            code[extra.unit] = extra.byte;
        }
    }

    void fillPairs(Iconv &decoder, unsigned char lead)
    {
        single[lead] = kLeadByte;
        unsigned char output[4];
        std::size_t written = 0;
        for (unsigned trail = 0; trail < 256; ++trail) {
            const unsigned char input[2] = { lead, static_cast<unsigned char>(trail) };
            if (decoder.convert(input, 2, output, written) == Iconv::Outcome::Converted && written == 2)
                pair[lead << 8 | trail] = char16_t(output[0] | output[1] << 8);
        }
    }
};

const Tables &tables()
{
    static const std::unique_ptr<const Tables> instance = std::make_unique<const Tables>();
    return *instance;
}

} // namespace

QByteArray toAnsi(QStringView text)
{
    const Tables &table = tables();
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *position = out.data();
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
    while (unit < end) {
        // A surrogate pair is one character, one substitute.
        if (QChar::isHighSurrogate(*unit) && unit + 1 < end && QChar::isLowSurrogate(unit[1])) {
            *position++ = '?';
            unit += 2;
            continue;
        }
        const char16_t code = table.code[*unit++];
        if (code == kNone) {
            *position++ = '?';
        } else if (code > 0xFF) {
            *position++ = char(code >> 8);
            *position++ = char(code & 0xFF);
        } else {
            *position++ = char(code);
        }
    }
    out.truncate(position - out.data());
    return out;
}

QString fromAnsi(QByteArrayView bytes)
{
    const Tables &table = tables();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *position = reinterpret_cast<char16_t *>(out.data());
    const auto *byte = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = byte + bytes.size();
    while (byte < end) {
        char16_t unit = table.single[*byte];
        if (unit == kLeadByte) {
            unit = byte + 1 < end ? table.pair[byte[0] << 8 | byte[1]] : kNone;
            if (unit != kNone)
                ++byte; // an invalid pair gives up its lead byte alone
        }
        *position++ = unit == kNone ? char16_t(QChar::ReplacementCharacter) : unit;
        ++byte;
    }
    out.truncate(position - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

} // namespace orvanel
