/*
 * Warns about rules the reader accepted whose stored form differs from their text or covers little
 * or nothing. rules_check resets its state and hands each line to check_line, which splits it with
 * the reader's delimiters and skips what the reader skipped. Each non-implicit rule line pairs
 * with the next rule_table record in order, so the pairing holds only when the table is exactly
 * what the preceding read stored. The per-kind checks compare the remaining words with that
 * record, then check_repeat looks for an identical earlier rule.
 */
#include "rules/rules_check.h"

#include "angles/angles.h"
#include "ground/console.h"
#include "ground/lines.h"
#include "ground/shown.h"
#include "ground/warnings.h"
#include "ground/words.h"
#include "image/conf_image.h"
#include "rules/rule_table.h"
#include "rules/rules_reader.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Each line is taken apart word by word as rules_process takes it, with the
// same delimiters; the records it stored are read from rule_table in order.

namespace {

long line_number;
// Kept across lines so a second implicit line can name the first.
long implicit_at; // line of the latest implicit line, 0 for none
// Index of the record the next rule line pairs with.
int next_record;

// These delimiter sets match those of rules_reader.cpp; if they differ, the words here stop lining
// up with what was stored.
const char word_end[] = " \t,";
const char call_end[] = " \t,#/;";
const char lat_end[] = "\t,";
const char lon_end[] = "\t,#/;";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The call sign pattern as the record holds it, in the form drules shows.
void stored_call(const rule_rec &rec, char *text, size_t size)
{
    // The zero initialiser terminates a full-length call copied from args[0].
    char call[rule_call_size + 1] = {};
    std::memcpy(call, rec.args[0], rule_call_size);
    uint8_t mods = rec.action & ~action_mask;
    if (mods & mod_any)
        std::snprintf(text, size, "*");
    else if (mods & mod_prefix)
        std::snprintf(text, size, "%s*", call);
    else if (mods & mod_ssid)
        std::snprintf(text, size, "%s-%d", call, rec.args[1][0]);
    else
        std::snprintf(text, size, "%s", call);
}

void check_call(const rule_rec &rec)
{
    const char *word = line_word(call_end);
    if (word == nullptr)
        return;
    bool lost;
    if (const char *star = std::strchr(word, '*')) {
        // The reader cuts the word at its first star, so anything after it is dropped: "*ABC" is
        // stored as "*", "WIDE*X" as "WIDE*".
        lost = star[1] != '\0';
    } else if (const char *dash = std::strchr(word, '-')) {
        const char *p = dash + 1;
        if (*p == '+' || *p == '-')
            p++;
        const char *digits = p;
        while (*p >= '0' && *p <= '9')
            p++;
        // Flagged unless the text after the dash is an optional sign and at least one digit;
        // "N0CALL-5x" and "N0CALL-" both warn.
        lost = p == digits || *p != '\0';
    } else {
        lost = false;
    }
    if (lost) {
        char stored[32];
        stored_call(rec, stored, sizeof stored);
        warn_at(line_number, "the call sign \"%s\" is stored as \"%s\"", word, stored);
    }
    warn_ignored_words(line_number, "call sign");
}

// A radius or range read as a plain number: what its trailing characters lost.
const char *check_plain(const char *what, const char *end_chars, float stored)
{
    const char *word = line_word(end_chars);
    // A word that starts a comment is no argument; otherwise "5mi" warns that it reads as 5.
    if (word != nullptr && !after_comment(word) && word[plain_number_length(word)] != '\0')
        warn_at(line_number, "the %s \"%s\" reads as %g: the characters after the number are ignored", what, word,
                static_cast<double>(stored));
    return word;
}

// An angle argument, its text trimmed of blanks for the message.
void check_angle(const char *what, const char *end_chars, float stored, angle_axis axis)
{
    char *word = line_word(end_chars);
    if (word == nullptr)
        return;
    // lat_end and lon_end hold no space, so the word carries surrounding blanks; they are stripped
    // in place so the message quotes only the angle.
    while (is_blank(*word))
        word++;
    char *end = word + std::strlen(word);
    while (end > word && is_blank(end[-1]))
        *--end = '\0';
    warn_angle(line_number, what, word, static_cast<double>(stored), axis);
}

void check_circle(const rule_rec &rec)
{
    float radius = rule_get_float(rec, 1);
    check_plain("radius", word_end, radius);
    char shown[64];
    // Radii under 0.0005, such as 0.0004, print as "0.000" with the three decimals the listing
    // uses.
    std::snprintf(shown, sizeof shown, "%.3f", static_cast<double>(radius));
    if (std::strcmp(shown, "0.000") == 0)
        warn_at(line_number, "the radius %g shows as 0.000 mi: the circle covers next to nothing",
                static_cast<double>(radius));
    check_angle("latitude", lat_end, rule_get_float(rec, 2), axis_latitude);
    check_angle("longitude", lon_end, rule_get_float(rec, 3), axis_longitude);
    warn_ignored_words(line_number, "longitude");
}

void check_compass(const rule_rec &rec)
{
    // Only consumed to move on; the reader refused any line whose direction was not a whole
    // compass name.
    line_word(word_end); // the direction: a whole name or the line was refused
    check_angle("latitude", lat_end, rule_get_float(rec, 2), axis_latitude);
    check_angle("longitude", lon_end, rule_get_float(rec, 3), axis_longitude);
    warn_ignored_words(line_number, "longitude");
}

void check_rectangle(const rule_rec &rec)
{
    check_angle("Latitude1", lat_end, rule_get_float(rec, 1), axis_latitude);
    // Longitude1 ends at a tab or comma like a latitude, as the reader splits it.
    check_angle("Longitude1", lat_end, rule_get_float(rec, 2), axis_longitude);
    check_angle("Latitude2", lat_end, rule_get_float(rec, 3), axis_latitude);
    check_angle("Longitude2", lon_end, rule_get_float(rec, 4), axis_longitude);
    float lat1 = rule_get_float(rec, 1), lon1 = rule_get_float(rec, 2);
    float lat2 = rule_get_float(rec, 3), lon2 = rule_get_float(rec, 4);
    // The stored floats are compared, so two texts that round to one float count as equal.
    if (lat1 == lat2 && lon1 == lon2)
        warn_at(line_number, "the two corners are the same point: the rectangle covers nothing");
    else if (lat1 == lat2)
        warn_at(line_number, "both corners have the latitude %f: the rectangle covers nothing",
                static_cast<double>(lat1));
    else if (lon1 == lon2)
        warn_at(line_number, "both corners have the longitude %f: the rectangle covers nothing",
                static_cast<double>(lon1));
    // The rectangle runs between the corners' longitudes, never across 180.
    if (std::fabs(static_cast<double>(lon1) - static_cast<double>(lon2)) > 180)
        warn_at(line_number, "wider than half the earth: were the corners meant to cross the 180th meridian?");
    warn_ignored_words(line_number, "Longitude2");
}

void check_sector(const rule_rec &rec)
{
    float angle1 = rule_get_float(rec, 1), angle2 = rule_get_float(rec, 2);
    check_angle("Angle1", lat_end, angle1, axis_none);
    check_angle("Angle2", lat_end, angle2, axis_none);
    if (angle1 == angle2)
        warn_at(line_number, "the sector's two angles are the same (%.3f); give the two edges of the sector",
                static_cast<double>(angle1));
    check_plain("inner range", call_end, rule_get_float(rec, 3));
    // The outer range is optional; leftover words are reported only when one was given, as
    // otherwise the line ended or a comment began.
    const char *outer = check_plain("outer range", call_end, rule_get_float(rec, 4));
    if (outer != nullptr && !after_comment(outer))
        warn_ignored_words(line_number, "outer range");
}

// Bytes of a record that make the rule: all but its line number.
constexpr size_t rule_bytes = offsetof(rule_rec, line_no);

// Compares over the bytes before line_no; the reader zeroes the whole table first, so unused
// argument bytes match. Only the first earlier match is named, with its stored line number, which
// caps at 65535.
void check_repeat(int index)
{
    const rule_rec &rec = rule_table[index];
    for (int i = 0; i < index; i++)
        if (std::memcmp(&rule_table[i], &rec, rule_bytes) == 0) {
            warn_at(line_number, "this rule repeats the rule of line %u", static_cast<unsigned>(rule_table[i].line_no));
            return;
        }
}

void check_line(int length)
{
    int shown = 0;
    // A line whose bytes the reader would refuse is skipped.
    if (line_fault_of(length, &shown) != line_sound)
        return;
    line_words_begin();
    const char *word = line_word(word_end);
    // Blank lines and lines whose first word starts a comment are skipped, as the reader skips
    // them.
    if (word == nullptr || std::strchr("#/;", word[0]) != nullptr)
        return;
    bool action = false;
    for (const rule_action_row &row : rule_actions)
        action = action || word_equals(word, row.word);
    word = line_word(word_end);
    if (!action || word == nullptr || std::strchr("#/;", word[0]) != nullptr)
        return;
    int matches;
    int found = prefix_lookup(word, rule_cmds, &rule_cmd_row::name, &matches);
    // A negative result leaves the line unchecked.
    if (found < 0)
        return;
    int kind = rule_cmds[found].code;
    if (kind == kind_implicit) {
        // The reader keeps the action of the last implicit line, so an earlier one is overridden.
        if (implicit_at != 0)
            warn_at(line_number, "a second implicit line; this later line wins over line %ld", implicit_at);
        implicit_at = line_number;
        warn_ignored_words(line_number, "command");
        warn_comment_in_word(line_number);
        return;
    }
    // Lines beyond the stored records are not paired, so the index stays below rule_count.
    if (next_record >= conf_image.rule_count)
        return;
    int index = next_record++;
    const rule_rec &rec = rule_table[index];
    switch (kind) {
    case kind_destin:
    case kind_source:
        check_call(rec);
        break;
    case kind_circle:
        check_circle(rec);
        break;
    case kind_compass:
        check_compass(rec);
        break;
    case kind_rectangle:
        check_rectangle(rec);
        break;
    case kind_sector:
        check_sector(rec);
        break;
    default:
        break;
    }
    // Runs after the kind's check has taken the line's words.
    check_repeat(index);
    warn_comment_in_word(line_number);
}

} // namespace

int rules_check(const char *file_name)
{
    warn_begin(file_name);
    line_read_begin();
    line_number = 0;
    implicit_at = 0;
    next_record = 0;
    for (;;) {
        int length = line_read();
        // A negative length ends the loop with no report of its own.
        if (length < 0)
            break;
        line_number++;
        check_line(length);
    }
    return warn_end();
}
