/*
 * Shared word splitting, ASCII-only case folding and integer reading. split_word() writes NULs
 * into the text it walks, so that text must be writable and is changed as it is read. read_int()
 * never fails: it clamps, or returns 0 when it finds no digits.
 */
#include "ground/words.h"

#include <climits>
#include <cstring>

char *split_word(word_cursor &cursor, const char *delimiters)
{
    if (cursor.pos == nullptr)
        return nullptr;
    char *start = cursor.pos + std::strspn(cursor.pos, delimiters);
    if (*start == '\0') {
        cursor.pos = start;
        return nullptr;
    }
    char *end = start + std::strcspn(start, delimiters);
    // The delimiter after the word becomes its NUL and the cursor moves past it. At the end of the
    // text the cursor stays on the NUL, so the next call returns nullptr.
    if (*end != '\0')
        *end++ = '\0';
    cursor.pos = end;
    return start;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool word_equals(const char *a, const char *b)
{
    for (; *a != '\0' && *b != '\0'; a++, b++)
        if (ascii_lower(*a) != ascii_lower(*b))
            return false;
    // The words are equal only when both end together, so "com" and "com3" differ.
    return *a == *b;
}

bool prefix_matches(const char *word, const char *name)
{
    // Each character of word must match name, and name running out first means no match. An empty
    // word passes the loop with nothing to compare.
    for (; *word != '\0'; word++, name++)
        if (*name == '\0' || ascii_lower(*word) != ascii_lower(*name))
            return false;
    return true;
}

namespace {

bool is_digit_of(char c, int base)
{
    if (base == 16)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    return c >= '0' && c < '0' + base;
}

} // namespace

int read_int(const char *p, int how)
{
    if (how & int_skip_blanks)
        while (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f')
            p++;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int base = 10;
    // "0x" with no hex digit after it stays in base 8, so "0x" reads its 0 and stops at the x,
    // giving 0. Likewise "09" reads 0 and stops at 9.
    if ((how & int_prefixed) && p[0] == '0') {
        if ((p[1] == 'x' || p[1] == 'X') && is_digit_of(p[2], 16)) {
            base = 16;
            p += 2;
        } else {
            base = 8;
        }
    }
    long long value = 0;
    for (; is_digit_of(*p, base); p++) {
        int digit = *p <= '9' ? *p - '0' : ascii_lower(*p) - 'a' + 10;
        // Digits stop adding once value passes INT_MAX, so the long long cannot overflow. The
        // clamps below then apply, so "-99999999999" gives INT_MIN and "-2147483648" gives exactly
        // INT_MIN.
        if (value <= INT_MAX)
            value = value * base + digit;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
