#include "Cp932.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <optional>

namespace {

// Owns an iconv conversion descriptor; invalid when glibc lacks the conversion.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (valid())
            iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Decodes one CP932 byte sequence; returns the code point, or nothing when the sequence is
// not exactly one CP932 character.
std::optional<char32_t> decodeOne(iconv_t cd, const unsigned char* bytes, std::size_t count)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char in[2] = {static_cast<char>(bytes[0]), count > 1 ? static_cast<char>(bytes[1]) : '\0'};
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = count;
    std::size_t outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        sizeof out - outLeft != 4)
        return std::nullopt;
    const auto* u = reinterpret_cast<const unsigned char*>(out);
    return static_cast<char32_t>(u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24));
}

// For every code point of the Basic Multilingual Plane, the bytes CP932 takes for it (0: none).
// Built once from what CP932 decodes to, so it names exactly the characters a CP932 file can
// hold. Characters above U+FFFF are never CP932.
using LengthTable = std::array<std::uint8_t, 0x10000>;

LengthTable buildLengthTable()
{
    LengthTable table{};
    IconvHandle cd("UTF-32LE", "CP932");
    if (!cd.valid()) {
        // No CP932 in this C library: only ASCII is known to be single-byte.
        for (char32_t c = 0; c < 0x80; ++c)
            table[c] = 1;
        return table;
    }
    auto note = [&](const unsigned char* bytes, std::size_t count) {
        const auto cp = decodeOne(cd.get(), bytes, count);
        if (!cp || *cp >= table.size())
            return;
        auto& slot = table[*cp];
        if (slot == 0 || slot > count)
            slot = static_cast<std::uint8_t>(count);
    };
    for (unsigned b = 0; b < 0x100; ++b) {
        const unsigned char one[1] = {static_cast<unsigned char>(b)};
        note(one, 1);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue;  // single-byte range, never a lead byte
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const unsigned char two[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            note(two, 2);
        }
    }
    return table;
}

const LengthTable& lengths()
{
    static const LengthTable table = buildLengthTable();  // thread-safe one-time initialisation
    return table;
}

}  // namespace

String Cp932ToUtf8(std::string_view cp932)
{
    String out;
    out.reserve(cp932.size() + cp932.size() / 2);
    IconvHandle cd("UTF-8", "CP932");
    if (!cd.valid()) {
        for (const char ch : cp932) {
            if (static_cast<unsigned char>(ch) < 0x80)
                out += ch;
            else
                AppendUtf8(out, ReplacementCharacter);
        }
        return out;
    }
    // iconv takes a non-const input pointer but does not write through it.
    char* in = const_cast<char*>(cp932.data());
    std::size_t inLeft = cp932.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        out.append(buffer, sizeof buffer - outLeft);
        if (result != static_cast<std::size_t>(-1))
            break;
        if (error == E2BIG)
            continue;
        // EILSEQ (a byte or pair CP932 does not define) or EINVAL (a lead byte at the very end):
        // mark it and go on with the next byte.
        AppendUtf8(out, ReplacementCharacter);
        ++in;
        --inLeft;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::size_t Cp932CharLength(char32_t codePoint)
{
    if (codePoint < 0x80)
        return 1;
    if (codePoint >= 0x10000)
        return 0;
    return lengths()[codePoint];
}

namespace {

// Bytes one decoded UTF-8 character counts for in the CP932 limits.
std::size_t countedLength(const Utf8Char& c)
{
    if (!c.valid)
        return 1;
    const std::size_t n = Cp932CharLength(c.codePoint);
    return n == 0 ? 2 : n;
}

}  // namespace

std::size_t Cp932Length(std::string_view utf8)
{
    std::size_t total = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf8Char c = DecodeUtf8(utf8, pos);
        total += countedLength(c);
        pos += c.length;
    }
    return total;
}

String CutToCp932Bytes(std::string_view utf8, std::size_t maxBytes)
{
    std::size_t total = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const Utf8Char c = DecodeUtf8(utf8, pos);
        const std::size_t n = countedLength(c);
        if (n > maxBytes - total)
            break;
        total += n;
        pos += c.length;
    }
    return String(utf8.substr(0, pos));
}
