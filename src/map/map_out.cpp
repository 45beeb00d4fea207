/*
 * Gathers the map's text in one 64 KiB static buffer and writes it to the file given to out_begin
 * in whole-buffer pieces, keeping one failure flag that out_end reports. Calls run out_begin, then
 * any mix of out_str, out_fmt, out_num, out_xml and out_json, then out_end. All of them share the
 * buffer, so only one output can be under way at a time. Numbers become text through integer
 * arithmetic, and the operator's text passes a UTF-8 check that turns each bad byte into the
 * replacement character.
 */
#include "map/map_out.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>

namespace {

std::FILE *out_file;
// Once set, it stays true until the next out_begin; writing goes on regardless, and only out_end
// reports the failure.
bool out_failed;
char out_buf[1 << 16];
size_t out_len;

void flush()
{
    // The buffer is emptied even when fwrite fails, so those bytes are dropped rather than tried
    // again.
    if (out_len > 0 && std::fwrite(out_buf, 1, out_len, out_file) != out_len)
        out_failed = true;
    out_len = 0;
}

void put(const char *text, size_t n)
{
    while (n > 0) {
        // A piece larger than the room left is copied in chunks, with a flush each time the buffer
        // fills.
        if (out_len == sizeof out_buf)
            flush();
        size_t room = sizeof out_buf - out_len;
        size_t take = n < room ? n : room;
        std::memcpy(out_buf + out_len, text, take);
        out_len += take;
        text += take;
        n -= take;
    }
}

constexpr double powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// Length of the UTF-8 sequence at s, 0 when it is not one.
int utf8_length(const unsigned char *s)
{
    int n;
    uint32_t c;
    if (s[0] < 0x80)
        return 1;
    if ((s[0] & 0xE0) == 0xC0) {
        n = 2;
        c = s[0] & 0x1F;
    } else if ((s[0] & 0xF0) == 0xE0) {
        n = 3;
        c = s[0] & 0x0F;
    } else if ((s[0] & 0xF8) == 0xF0) {
        n = 4;
        c = s[0] & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < n; i++) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (s[i] & 0x3F);
    }
    // least[n] is the smallest code point that needs n bytes; anything smaller is an overlong
    // form. For example, C0 80 decodes to 0, which is below 0x80, so it is refused.
    constexpr uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Surrogate halves, values above U+10FFFF and the noncharacters U+FFFE and U+FFFF are also
    // refused.
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF)
        return 0;
    return n;
}

const char replacement[] = "\xEF\xBF\xBD";

} // namespace

void out_begin(std::FILE *file)
{
    out_file = file;
    out_failed = false;
    out_len = 0;
}

void out_str(const char *text) { put(text, std::strlen(text)); }

void out_fmt(const char *fmt, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // vsnprintf returns the full length even when it cuts, so at most 1023 bytes are kept, which
    // is what fits before the NUL. A negative or zero result writes nothing.
    if (n > 0)
        put(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
}

void format_num(char *buf, int size, double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 6)
        decimals = 6;
    // NaN, infinities and magnitudes above 1e12 print as 0, which also keeps value * 10^6 inside
    // long long.
    if (!std::isfinite(value) || std::fabs(value) > 1e12)
        value = 0;
    long long scaled = std::llround(value * powers[decimals]);
    bool negative = scaled < 0;
    // The sign is decided after rounding, so tiny negatives never print as "-0". For example,
    // -0.04 with 1 decimal gives llround(-0.4) = 0 and prints "0.0". Likewise -12.5 with 1 decimal
    // gives scaled -125, magnitude 125 and unit 10, which prints "-12.5".
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(scaled)
                                            : static_cast<unsigned long long>(scaled);
    unsigned long long unit = static_cast<unsigned long long>(powers[decimals]);
    if (decimals == 0)
        std::snprintf(buf, static_cast<size_t>(size), "%s%llu", negative ? "-" : "", magnitude);
    else
        std::snprintf(buf, static_cast<size_t>(size), "%s%llu.%0*llu", negative ? "-" : "", magnitude / unit,
                      decimals, magnitude % unit);
}

void out_num(double value, int decimals)
{
    char text[48];
    format_num(text, sizeof text, value, decimals);
    out_str(text);
}

void out_xml(const char *text)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    while (*s) {
        switch (*s) {
        case '<': out_str("&lt;"); s++; continue;
        case '>': out_str("&gt;"); s++; continue;
        case '&': out_str("&amp;"); s++; continue;
        case '"': out_str("&quot;"); s++; continue;
        case '\'': out_str("&apos;"); s++; continue;
        default: break;
        }
        int n = utf8_length(s);
        // Control bytes other than tab, including newline, are replaced as well as malformed
        // sequences. Each bad byte becomes one replacement character, and scanning goes on at the
        // next byte.
        if (n == 0 || (*s < 0x20 && *s != '\t')) {
            out_str(replacement);
            s++;
        } else {
            put(reinterpret_cast<const char *>(s), static_cast<size_t>(n));
            s += n;
        }
    }
}

void out_json(const char *text)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    put("\"", 1);
    while (*s) {
        if (*s == '"' || *s == '\\') {
            char esc[2] = {'\\', static_cast<char>(*s)};
            put(esc, 2);
            s++;
            continue;
        }
        if (*s < 0x20) {
            out_fmt("\\u%04x", *s);
            s++;
            continue;
        }
        int n = utf8_length(s);
        if (n == 0) {
            out_str(replacement);
            s++;
        } else {
            put(reinterpret_cast<const char *>(s), static_cast<size_t>(n));
            s += n;
        }
    }
    put("\"", 1);
}

bool out_end()
{
    flush();
    // Pushes stdio's own buffer out too. ferror also catches a write error that stdio met earlier.
    if (std::fflush(out_file) != 0 || std::ferror(out_file))
        out_failed = true;
    return !out_failed;
}
