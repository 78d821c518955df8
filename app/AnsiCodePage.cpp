/*
 * Converts Qt strings to code page 932 bytes and back through iconv. toAnsi and fromAnsi each keep
 * one Converter per thread and hand it the input, an output buffer and a lambda. Wherever iconv
 * stops at something it cannot map, convert calls the lambda, which looks in kExtraBytes and
 * otherwise puts in a replacement, so one odd character does not end the conversion.
 */
#include "app/AnsiCodePage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace orvanel {

namespace {

constexpr char kCodePage[] = "CP932";
// Naming the byte order keeps iconv from writing a byte order mark; it must match the machine's
// own, as the buffers are used as char16_t.
constexpr char kUtf16[] = "UTF-16LE";

// Single bytes that Windows maps in code page 932 and iconv's table lacks; both
// directions, so that a file holding them is written back unchanged.
struct ExtraByte {
    unsigned char byte;
    char16_t unit;
};
constexpr ExtraByte kExtraBytes[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};

char extraByteOf(char16_t unit)
{
    for (const ExtraByte &extra : kExtraBytes)
        if (extra.unit == unit)
            return char(extra.byte);
    return '?';
}

char16_t extraUnitOf(unsigned char byte)
{
    for (const ExtraByte &extra : kExtraBytes)
        if (extra.byte == byte)
            return extra.unit;
    return QChar::ReplacementCharacter;
}

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
public:
    // If this throws, the thread_local stays unconstructed and the next call tries again.
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts all of in; at each unconvertible sequence calls skip(in, inLeft, out),
    // which must consume input and may append output.
    template <class Skip>
    void convert(const char *in, std::size_t inLeft, QByteArray &out, Skip skip)
    {
        // The descriptor is reused, so state left by an earlier call is cleared first.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::size_t used = 0;
        while (inLeft > 0) {
            // With 16 bytes free at least one character fits, so each pass gets on; E2BIG just
            // leads back here to grow. After a skip that leaves 10 bytes, the buffer becomes 84.
            if (out.size() - qsizetype(used) < 16)
                out.resize(out.size() * 2 + 64);
            char *outPtr = out.data() + used;
            std::size_t outLeft = std::size_t(out.size()) - used;
            char *inPtr = const_cast<char *>(in);
            const std::size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            in = inPtr;
            used = std::size_t(out.size()) - outLeft;
            if (result != std::size_t(-1) || errno == E2BIG)
                continue;
            out.resize(qsizetype(used));
            skip(in, inLeft, out);
            used = std::size_t(out.size());
        }
        out.resize(qsizetype(used));
    }

private:
    iconv_t cd_;
};

} // namespace

QByteArray toAnsi(QStringView text)
{
    thread_local Converter encoder(kCodePage, kUtf16);
    QByteArray out;
    out.resize(text.size() * 2 + 16);
    encoder.convert(reinterpret_cast<const char *>(text.utf16()), std::size_t(text.size()) * 2,
                    out, [](const char *&in, std::size_t &left, QByteArray &bytes) {
                        const auto unit = *reinterpret_cast<const char16_t *>(in);
                        const bool pair = QChar::isHighSurrogate(unit) && left >= 4;
                        // Without the test for 4 bytes left, a high surrogate as the last unit
                        // would take 4 from the remaining 2 and wrap left around.
                        const std::size_t width = pair ? 4 : 2;
                        in += width;
                        left -= width;
                        bytes.append(pair ? '?' : extraByteOf(unit));
                    });
    return out;
}

QString fromAnsi(QByteArrayView bytes)
{
    thread_local Converter decoder(kUtf16, kCodePage);
    QByteArray out;
    out.resize(bytes.size() * 2 + 16);
    decoder.convert(bytes.data(), std::size_t(bytes.size()), out,
                    [](const char *&in, std::size_t &left, QByteArray &units) {
                        // Only one byte is consumed, so the next gets its own try: 0x81 0x20 gives
                        // U+FFFD and a space, 0xA0 gives U+F8F0.
                        const char16_t unit = extraUnitOf(static_cast<unsigned char>(*in));
                        ++in;
                        --left;
                        units.append(reinterpret_cast<const char *>(&unit), 2);
                    });
    return QString(reinterpret_cast<const QChar *>(out.constData()), out.size() / 2);
}

} // namespace orvanel
