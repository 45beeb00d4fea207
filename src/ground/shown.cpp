/*
 * Quotes text for messages. shown() returns the text itself when shown_escaped is off or every
 * byte is a tab, printable ASCII or part of a valid UTF-8 sequence that is no C1 control;
 * otherwise it returns an escaped copy. shown_part() always copies. escape() writes each copy into
 * the next of shown_slots static buffers in turn, so the fifth copy overwrites the first. plain()
 * and escape() sort bytes the same way through utf8_length(), so text that plain() accepts comes
 * out of escape() unchanged.
 */
#include "ground/shown.h"

#include <cstdio>
#include <cstring>

bool shown_escaped;

namespace {

char slots[shown_slots][shown_size];
// Slot the next escape() writes into; it wraps modulo shown_slots.
int next_slot;

// The length of the valid UTF-8 sequence at p (at most n bytes) that is no
// C1 control, 0 when there is none.
int utf8_length(const unsigned char *p, int n)
{
    unsigned char c = p[0];
    int need;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    // Example: C3 A9 gives need 1 and a range of 80..BF, and A9 fits, so 2 is returned. C2 85
    // fails because low was raised to A0, and a sequence cut short by n fails the check below.
    if (c >= 0xc2 && c <= 0xdf) {
        need = 1;
        if (c == 0xc2)
            low = 0xa0; // U+0080..U+009F are the C1 controls
    } else if (c >= 0xe0 && c <= 0xef) {
        need = 2;
        if (c == 0xe0)
            low = 0xa0; // no overlong forms
        if (c == 0xed)
            high = 0x9f; // no surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
        need = 3;
        if (c == 0xf0)
            low = 0x90;
        if (c == 0xf4)
            high = 0x8f; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (n < need + 1 || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i <= need; i++)
        if (p[i] < 0x80 || p[i] > 0xbf)
            return 0;
    return need + 1;
}

// The escape of a control character by name, 0 for none.
char named_escape(unsigned char c)
{
    switch (c) {
    case 0x07: return 'a';
    case 0x08: return 'b';
    case 0x0b: return 'v';
    case 0x0c: return 'f';
    case 0x0a: return 'n';
    case 0x0d: return 'r';
    case 0x1b: return 'e';
    default: return 0;
    }
}

// Whether the n bytes at text go out as they are.
bool plain(const unsigned char *text, int n)
{
    for (int i = 0; i < n;) {
        unsigned char c = text[i];
        if (c == '\t' || (c >= 0x20 && c < 0x7f)) {
            i++;
        } else if (int u = c >= 0x80 ? utf8_length(text + i, n - i) : 0) {
            i += u;
        } else {
            return false;
        }
    }
    return true;
}

const char *escape(const char *text, int n)
{
    char *out = slots[next_slot];
    next_slot = (next_slot + 1) % shown_slots;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    // With escaping off, or for shown_part() text that needs none, the bytes are copied unchanged
    // and cut at shown_size - 1 with no "...".
    if (!shown_escaped || plain(p, n)) {
        int kept = n < shown_size - 1 ? n : shown_size - 1;
        std::memcpy(out, text, static_cast<size_t>(kept));
        out[kept] = '\0';
        return out;
    }
    // Here room is 2044 and the largest piece is 4 bytes. While o stays within room, o + 3 + 1
    // stays within 2048, so the "..." and the NUL always fit.
    constexpr size_t room = shown_size - 4; // "..." and the NUL always fit
    size_t o = 0;
    for (int i = 0; i < n;) {
        unsigned char c = p[i];
        char piece[8];
        size_t len = 1;
        int taken = 1;
        if (c == '\t' || (c >= 0x20 && c < 0x7f)) {
            piece[0] = static_cast<char>(c);
        } else if (int u = c >= 0x80 ? utf8_length(p + i, n - i) : 0) {
            std::memcpy(piece, p + i, static_cast<size_t>(u));
            len = static_cast<size_t>(u);
            taken = u;
        } else if (char name = named_escape(c)) {
            piece[0] = '\\';
            piece[1] = name;
            len = 2;
        } else {
            std::snprintf(piece, sizeof piece, "\\x%02x", c);
            len = 4;
        }
        // A piece is never split, so a UTF-8 sequence or an escape goes out whole or is replaced
        // by "...".
        if (o + len > room) {
            std::memcpy(out + o, "...", 3);
            o += 3;
            break;
        }
        std::memcpy(out + o, piece, len);
        o += len;
        i += taken;
    }
    out[o] = '\0';
    return out;
}

} // namespace

const char *shown(const char *text)
{
    int n = static_cast<int>(std::strlen(text));
    // No slot is taken here, so text that needs no escaping uses none of the four buffers.
    if (!shown_escaped || plain(reinterpret_cast<const unsigned char *>(text), n))
        return text;
    return escape(text, n);
}

const char *shown_part(const char *text, int length)
{
    // The copy stops at the first NUL inside length, so a line holding a NUL byte is quoted only
    // up to that byte.
    const void *nul = std::memchr(text, '\0', static_cast<size_t>(length));
    int n = nul != nullptr ? static_cast<int>(static_cast<const char *>(nul) - text) : length;
    return escape(text, n);
}
