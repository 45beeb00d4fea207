/*
 * Checks a configuration file line by line and warns, through warn_at, wherever the reader would
 * quietly store something other than what was written. conf_check starts the warnings and the line
 * reader, then passes each line to check_line. check_line skips faulty and comment lines, finds
 * the keyword by prefix, warns when an item is set again and hands the arguments to the check for
 * that item. The line counter and the table of lines that set each item are shared by all of these
 * and reset at each call.
 */
#include "config/conf_check.h"

#include "angles/angles.h"
#include "config/conf_keywords.h"
#include "ground/console.h"
#include "ground/lines.h"
#include "ground/shown.h"
#include "ground/warnings.h"
#include "ground/words.h"

#include <cstring>

// Each line is taken apart word by word as conf_process takes it, with the
// same delimiters, so that every warning speaks of what the reader stored.

namespace {

// Incremented before check_line runs, so every warning names the 1-based number of the line being
// checked.
int line_number;
// Items outside 0..item_codes-1 are still checked, but repeats of them are not tracked.
constexpr int item_codes = 36;
int given_at[item_codes]; // line of the latest line that set an item, 0 for none

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where read_int(token, int_skip_blanks | how) stops.
const char *number_end(const char *p, bool prefixed)
{
    while (is_blank(*p))
        p++;
    if (*p == '+' || *p == '-')
        p++;
    int base = 10;
    if (prefixed && p[0] == '0') {
        // strchr also finds the terminator, hence the extra '\0' test. A "0x" with no hex digit
        // after it stays octal, so the scan stops at the x.
        bool hex = (p[1] == 'x' || p[1] == 'X') && std::strchr("0123456789abcdefABCDEF", p[2]) != nullptr &&
                   p[2] != '\0';
        base = hex ? 16 : 8;
        if (hex)
            p += 2;
    }
    for (;; p++) {
        char c = *p;
        // For octal, "09" stops at the 9. The '\0' test keeps strchr's match on the terminator
        // from counting as a hex digit.
        bool digit = base == 16 ? c != '\0' && std::strchr("0123456789abcdefABCDEF", c) != nullptr
                                : c >= '0' && c < '0' + base;
        if (!digit)
            return p;
    }
}

// A whole number argument: what a leading 0 or trailing characters made of it.
void check_number(const char *what, bool prefixed)
{
    const char *token = line_word(argument_delims);
    if (token == nullptr)
        return;
    // value is the reading the item stores. decimal is the same text read without prefixes, to
    // compare against.
    int value = read_int(token, int_skip_blanks | (prefixed ? int_prefixed : 0));
    const char *p = token;
    while (is_blank(*p) || *p == '+' || *p == '-')
        p++;
    int decimal = read_int(token, int_skip_blanks);
    // Warns only when a 0 is followed by a digit and the two readings differ. "010" reads as 8
    // against 10 and is warned; "07" is 7 both ways and passes.
    if (prefixed && p[0] == '0' && is_digit(p[1]) && decimal != value) {
        warn_at(line_number, "\"%s\" reads as %d: a leading 0 means octal; write %d without the 0", token, value,
                decimal);
    } else if (*number_end(token, prefixed) != '\0') {
        const char *end = number_end(token, prefixed);
        bool digits = false;
        for (const char *q = token; q < end; q++)
            digits = digits || std::strchr("0123456789abcdefABCDEF", *q) != nullptr;
        if (digits)
            warn_at(line_number, "\"%s\" reads as %d: the characters after the number are ignored", token, value);
        else
            warn_at(line_number, "\"%s\" is no number and reads as %d", token, value);
    }
    // The label tells what the argument was, for the warning about words after it.
    warn_ignored_words(line_number, what);
}

constexpr const char *yes_words[] = {"y", "yes", "t", "true", "e", "enable", "enabled", "1"};
constexpr const char *no_words[] = {"n", "no", "f", "false", "d", "disable", "disabled", "0"};

void check_flag()
{
    const char *token = line_word(argument_delims);
    if (token == nullptr)
        return;
    bool known = false;
    for (const char *w : yes_words)
        known = known || word_equals(token, w);
    for (const char *w : no_words)
        known = known || word_equals(token, w);
    if (!known) {
        // For an unknown word, the warning says yes when its first character is 1, t, y or e in
        // either case, and no otherwise. "Yep" is reported as yes, "on" as no.
        bool yes = std::strchr("1tTyYeE", token[0]) != nullptr;
        warn_at(line_number, "\"%s\" reads as %s; write y or n", token, yes ? "yes" : "no");
    }
    warn_ignored_words(line_number, "y | n value");
}

bool is_call_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c) || c == '-';
}

bool odd_call(const char *text, size_t length)
{
    for (size_t i = 0; i < length; i++)
        if (!is_call_char(text[i]))
            return true;
    return false;
}

void check_call()
{
    const char *token = line_word(argument_delims);
    if (token == nullptr)
        return;
    if (odd_call(token, std::strlen(token)))
        warn_at(line_number, "the call sign \"%s\" holds characters other than letters, digits and -", token);
    warn_ignored_words(line_number, "call sign");
}

void check_position()
{
    // The latitude ends at a keyword delimiter and the longitude at an argument delimiter, the
    // same way the reader splits them.
    char *lat_text = line_word(keyword_delims);
    if (lat_text == nullptr)
        return;
    // This offset is used below to read the same place in line_copy and rebuild the latitude as
    // written.
    int lat_at = static_cast<int>(lat_text - line_buf);
    double lat = dmctodeg(lat_text);
    const char *lon_text = line_word(argument_delims);
    // dmctodeg has already printed a message for a text it refused, so no further warnings are
    // given.
    if (lat == angle_error || lon_text == nullptr)
        return;
    double lon = dmctodeg(lon_text);
    if (lon == angle_error)
        return;
    // The range checks run on float values, as stored. 90.0000001 rounds to 90.0f and is not
    // warned.
    float stored_lat = static_cast<float>(lat);
    float stored_lon = static_cast<float>(lon);
    warn_angle(line_number, "latitude", lat_text, lat, axis_latitude);
    warn_angle(line_number, "longitude", lon_text, lon, axis_longitude);
    if (stored_lat < -90 || stored_lat > 90)
        warn_at(line_number, "latitude %f is outside -90..90; the latitude comes first, then the longitude",
                static_cast<double>(stored_lat));
    if (stored_lon < -180 || stored_lon > 180)
        warn_at(line_number, "longitude %f is outside -180..180", static_cast<double>(stored_lon));

    char rest[line_size];
    line_words_rest(rest);
    if (rest[0] == '\0')
        return;
    // A spaced DMC latitude: its parts up to the first comma, written together.
    char joined[line_size];
    int n = 0;
    bool dmc = false;
    // Collects the non-blank characters from the latitude up to the first comma, stopping where a
    // comment begins. Any letter there marks a DMC latitude.
    for (const char *p = line_copy + lat_at; *p != '\0' && *p != ','; p++) {
        if (line_comment_at != no_comment && p - line_copy >= line_comment_at)
            break;
        if (*p != ' ' && *p != '\t')
            joined[n++] = *p;
        dmc = dmc || (ascii_lower(*p) >= 'a' && ascii_lower(*p) <= 'z');
    }
    joined[n] = '\0';
    // The joined form is suggested only when blanks split a DMC latitude, making the joined text
    // longer than the latitude word that was read.
    if (dmc && std::strlen(joined) > std::strlen(lat_text))
        warn_at(line_number,
                "words after the latitude and longitude are ignored: \"%s\"; write a position without blanks, "
                "e.g. %s",
                rest, joined);
    else
        warn_at(line_number, "words after the latitude and longitude are ignored: \"%s\"", rest);
}

void check_digi_path()
{
    const char *token = line_word(digi_path_delims);
    if (token == nullptr)
        return;
    int pieces = 0;
    // Runs of commas are skipped, so empty pieces are not counted. An empty length means only
    // commas were left.
    for (const char *p = token; *p != '\0';) {
        p += std::strspn(p, ",");
        size_t length = std::strcspn(p, ",");
        if (length == 0)
            break;
        pieces++;
        // Only the first digi_slots pieces are checked for characters, since the later ones are
        // not stored.
        if (pieces <= digi_slots && odd_call(p, length))
            warn_at(line_number, "the path piece \"%.*s\" holds characters other than letters, digits and -",
                    static_cast<int>(length), p);
        p += length;
    }
    if (pieces > digi_slots)
        warn_at(line_number, "the path has %d pieces; only the first %d are stored", pieces, digi_slots);

    char rest[line_size];
    line_words_rest(rest);
    if (rest[0] == '\0')
        return;
    // What was probably meant: every piece, blanks or commas between them.
    char whole[2 * line_size];
    // snprintf truncates to fit whole. The pieces of the token and the rest are then rejoined with
    // single commas.
    std::snprintf(whole, sizeof whole, "%s %s", token, rest);
    char joined[2 * line_size];
    size_t n = 0;
    word_cursor cursor{whole};
    for (char *piece; (piece = split_word(cursor, " \t,")) != nullptr;) {
        size_t length = std::strlen(piece);
        if (n > 0)
            joined[n++] = ',';
        std::memcpy(joined + n, piece, length);
        n += length;
    }
    joined[n] = '\0';
    warn_at(line_number, "words after the path are ignored: \"%s\"; write the path without blanks, e.g. %s", rest,
            joined);
}

void check_item(int item)
{
    // SSID is the only number read with 0 and 0x prefixes. Items not listed get no argument check,
    // but check_line still counts them for repeats.
    switch (item) {
    case item_call:
        return check_call();
    case item_ssid:
        return check_number("SSID", true);
    case item_position:
        return check_position();
    case item_log:
    case item_dropmangld:
    case item_haltonerr:
    case item_fixvalid:
    case item_nsr:
    case item_relay:
        return check_flag();
    case item_host:
    case item_tnc:
    case item_dstar:
        return check_number("baud rate", false);
    case item_widemax:
    case item_widetotal:
        return check_number("number", false);
    case item_dupewin:
        return check_number("seconds", false);
    case item_digipath:
        return check_digi_path();
    default:
        return;
    }
}

void check_line(int length)
{
    int shown = 0;
    // A line with any fault that line_fault_of reports gets no word checks here.
    if (line_fault_of(length, &shown) != line_sound)
        return;
    line_words_begin();
    const char *token = line_word(keyword_delims);
    // A first word starting with #, / or ; makes the whole line a comment.
    if (token == nullptr || std::strchr("#/;", token[0]) != nullptr)
        return;
    int matches;
    int found = prefix_lookup(token, conf_keywords, &conf_keyword::keyword, &matches);
    // When no keyword matches, the line gets no checks.
    if (found < 0)
        return;
    int item = conf_keywords[found].item;
    // The latest line is recorded, so a third setting of an item cites the second one.
    if (item >= 0 && item < item_codes) {
        if (given_at[item] != 0)
            warn_at(line_number, "\"%s\" sets what line %d set; this later line wins", token, given_at[item]);
        given_at[item] = line_number;
    }
    check_item(item);
    warn_comment_in_word(line_number);
}

} // namespace

int conf_check(const char *file_name)
{
    warn_begin(file_name);
    line_read_begin();
    line_number = 0;
    // Cleared so that settings from a file checked earlier do not count as repeats.
    std::memset(given_at, 0, sizeof given_at);
    for (;;) {
        int length = line_read();
        // A negative length from line_read ends the file. The result comes from warn_end.
        if (length < 0)
            break;
        line_number++;
        check_line(length);
    }
    return warn_end();
}
