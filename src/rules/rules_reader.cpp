/*
 * Reads a rules file line by line into rule_table and conf_image, stopping at the first bad line
 * with a negative code after printing the file, line and text. process_line checks the bytes,
 * takes the action into action_code and the command by prefix, then run_rule hands the rest to a
 * per-kind reader. Those start a record at next_rec, fill its arguments, and only store_rule
 * advances next_rec and counts the line. rules_read_held resets the module-wide state; rule_count
 * and rules_processed are set only once the whole file succeeds.
 */
#include "rules/rules_reader.h"

#include "angles/angles.h"
#include "ground/console.h"
#include "ground/lines.h"
#include "ground/shown.h"
#include "ground/state.h"
#include "ground/words.h"
#include "image/conf_image.h"
#include "rules/rule_table.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Result codes of a reading, one for each way a line can fail.
enum rules_result {
    rr_no_name = -1,
    rr_cannot_open = -2,
    rr_bad_action = -3,
    rr_action_not_handled = -4,
    rr_missing_command = -5,
    rr_rule_limit = -6,
    rr_bad_command = -7,
    rr_destin_in_comment = -8,
    rr_bad_ssid = -9,
    rr_destin_too_long = -10,
    rr_no_destin = -11,
    rr_source_too_long = -11,
    rr_source_in_comment = -12,
    rr_no_source = -13,
    rr_range_in_comment = -14,
    rr_bad_radius = -16,
    rr_circle_lat_in_comment = -17,
    rr_circle_lat_range = -19,
    rr_circle_lon_in_comment = -20,
    rr_circle_lon_range = -22,
    rr_circle_no_lon = -23,
    rr_circle_no_lat = -24,
    rr_no_radius = -25,
    rr_direction_in_comment = -26,
    rr_bad_direction = -27,
    rr_compass_lat_in_comment = -29,
    rr_compass_lat_range = -31,
    rr_compass_lon_in_comment = -32,
    rr_compass_lon_range = -34,
    rr_compass_no_lon = -35,
    rr_compass_no_lat = -36,
    rr_no_direction = -37,
    rr_lat1_in_comment = -38,
    rr_lat1_range = -40,
    rr_lon1_in_comment = -41,
    rr_lon1_range = -43,
    rr_lat2_in_comment = -44,
    rr_lat2_range = -46,
    rr_lon2_in_comment = -47,
    rr_lon2_range = -49,
    rr_no_lon2 = -50,
    rr_no_lat2 = -51,
    rr_no_lon1 = -52,
    rr_no_lat1 = -53,
    rr_angle1_in_comment = -54,
    rr_angle1_range = -57,
    rr_angle2_in_comment = -58,
    rr_angle2_range = -60,
    rr_inner_in_comment = -61,
    rr_bad_inner = -62,
    rr_bad_outer = -66,
    rr_no_inner = -67,
    rr_no_angle2 = -68,
    rr_no_angle1 = -69,
    rr_kind_not_handled = -70,
    rr_missing_arguments = -71,
    rr_nul_byte = -73,
    rr_stray_cr = -74,
};
// The read-error code lies outside this enum, so -72 must stay free in it.
static_assert(rules_read_failed == -72);

namespace {

// Working state of one reading.
const char *file_name;
// Also counted on the read that meets end of file.
int32_t line_number; // counts up to INT32_MAX and stays there
int32_t rule_lines;
int32_t implicit_lines;
// The slot the current line writes into; records below it are stored.
rule_rec *next_rec = rule_table;
// Drop or pass from the current line's first word, copied into each record it starts.
uint8_t action_code;

const char comment_chars[] = "#/;";

// "\a\aError: file[line]: text:\n" and the line.
int fail(int code, const char *text)
{
    print_msg("\a\aError: %s[%d]: %s:\n%s\n", shown(file_name), static_cast<int>(line_number), text, shown(line_copy));
    return code;
}

// The same with the number that was read.
int fail_value(int code, const char *text, double value)
{
    print_msg("\a\aError: %s[%d]: %s: %f:\n%s\n", shown(file_name), static_cast<int>(line_number), text, value,
              shown(line_copy));
    return code;
}

} // namespace

size_t plain_number_length(const char *text)
{
    // Examples: "12.5e3x" gives 6, "5." gives 2, "-.5" gives 3, "5e" gives 1 since an exponent
    // needs a digit.
    const char *p = text;
    if (*p == '+' || *p == '-')
        p++;
    const char *digits = p;
    while (*p >= '0' && *p <= '9')
        p++;
    size_t count = static_cast<size_t>(p - digits);
    if (*p == '.') {
        p++;
        const char *fraction = p;
        while (*p >= '0' && *p <= '9')
            p++;
        count += static_cast<size_t>(p - fraction);
    }
    // A sign or point with no digit is no number: "-", "." and ".e5" give 0.
    if (count == 0)
        return 0;
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        if (*q == '+' || *q == '-')
            q++;
        if (*q >= '0' && *q <= '9') {
            while (*q >= '0' && *q <= '9')
                q++;
            p = q;
        }
    }
    return static_cast<size_t>(p - text);
}

namespace {

// A plain decimal number, as far as plain_number_length reaches. Text that
// does not begin with a number reads as 0.
double plain_number(const char *text)
{
    // Only the measured prefix reaches strtod, so its wider syntax never applies: "0x10" measures
    // 1 and reads 0, and "inf" reads 0.
    size_t length = plain_number_length(text);
    if (length == 0)
        return 0.0;
    char number[sizeof line_buf];
    std::memcpy(number, text, length);
    number[length] = '\0';
    return std::strtod(number, nullptr);
}

// A value that a float holds without overflow.
bool fits_float(double value) { return std::fabs(value) <= FLT_MAX; }

void start_record(uint8_t kind)
{
    // Only the kind, action and line number are written; the args keep what the slot held, zero
    // after the table reset.
    next_rec->kind = kind;
    next_rec->action = action_code;
    // The record holds 16 bits; a later line keeps the largest number it can.
    next_rec->line_no = static_cast<uint16_t>(line_number < UINT16_MAX ? line_number : UINT16_MAX);
}

void store_rule()
{
    // The only place next_rec advances, so a line that fails midway leaves its begun record
    // uncounted.
    next_rec++;
    rule_lines++;
}

// destin and source.
int call_rule(uint8_t kind)
{
    bool destin = kind == kind_destin;
    // Comment characters end the word, so "N0CALL#x" yields "N0CALL"; a word that is itself a
    // comment is refused.
    char *word = line_word(" \t,#/;");
    if (word == nullptr)
        return destin ? fail(rr_no_destin, "missing Destination") : fail(rr_no_source, "missing Source");
    if (after_comment(word))
        return destin ? fail(rr_destin_in_comment, "missing Destination string") : fail(rr_source_in_comment, "missing Source string");
    start_record(kind);
    // A leading star matches any call; the rest of the word is not kept.
    if (word[0] == '*') {
        next_rec->action |= mod_any | mod_prefix;
        store_rule();
        return 0;
    }
    // The text before the star is kept as a prefix.
    if (char *star = std::strchr(word, '*')) {
        next_rec->action |= mod_prefix;
        *star = '\0';
    } else if (char *dash = std::strchr(word, '-')) {
        *dash = '\0';
        int ssid = read_int(dash + 1, int_decimal);
        // Both ends of 0..15 are accepted; a refused SSID leaves the begun record unstored.
        if (ssid < 0 || ssid > 15) {
            print_msg("\a\aError: %s[%d]: invalid SSID range [0..15]: %d:\n%s\n", shown(file_name),
                      static_cast<int>(line_number), ssid, shown(line_copy));
            return rr_bad_ssid;
        }
        next_rec->action |= mod_ssid;
        next_rec->args[1][0] = static_cast<uint8_t>(ssid);
    }
    // Measured after the cut at the star or dash, so "N0CALL-15" measures only "N0CALL".
    size_t length = std::strlen(word);
    if (length > rule_call_size) {
        print_msg("\a\aError: %s[%d]: %s is too long: %s:\n%s\n", shown(file_name), static_cast<int>(line_number),
                  destin ? "Destination" : "Source", shown(word), shown(line_copy));
        return destin ? rr_destin_too_long : rr_source_too_long;
    }
    // No terminator is copied; a call of exactly rule_call_size bytes fills the field, and shorter
    // ones are padded by the zeroed table.
    std::memcpy(next_rec->args[0], word, length);
    store_rule();
    return 0;
}

// One position argument read with dmctodeg, within -limit..limit.
struct angle_arg {
    const char *delimiters;
    // none_code when the line has no further word, comment_code when the word starts a comment;
    // both print missing.
    int none_code;
    int comment_code;
    const char *missing;
    int range_code;
    const char *range;
    // low and high are inclusive bounds.
    double low;
    double high;
};

// 0 and the value in *value, or the failure code. A first argument begins
// the record (begin_kind) once its word is there.
int read_angle(const angle_arg &arg, double *value, uint8_t begin_kind = 0)
{
    char *word = line_word(arg.delimiters);
    if (word == nullptr)
        return fail(arg.none_code, arg.missing);
    if (after_comment(word))
        return fail(arg.comment_code, arg.missing);
    // The record begins only once the word exists; a range failure after this leaves it begun but
    // unstored.
    if (begin_kind != 0)
        start_record(begin_kind);
    *value = dmctodeg(word);
    // The failure message prints the converted value, not the text.
    if (*value < arg.low || *value > arg.high)
        return fail_value(arg.range_code, arg.range, *value);
    return 0;
}

// A latitude word runs to a tab or comma, so blanks stay inside it for dmctodeg; a longitude, the
// line's last argument, also ends at a comment character.
const char lat_end[] = "\t,";
const char lon_end[] = "\t,#/;";

// The latitude and longitude that end a circle or compass rule, into the
// record's third and fourth values; the rule is stored when both are good.
int position_tail(const angle_arg &lat_arg, const angle_arg &lon_arg)
{
    double lat = 0, lon = 0;
    int rc = read_angle(lat_arg, &lat);
    if (rc)
        return rc;
    rule_set_float(*next_rec, 2, static_cast<float>(lat));
    // If the longitude fails, the latitude stays written in the unstored slot.
    rc = read_angle(lon_arg, &lon);
    if (rc)
        return rc;
    rule_set_float(*next_rec, 3, static_cast<float>(lon));
    store_rule();
    return 0;
}

int circle_rule()
{
    char *word = line_word(" \t,");
    if (word == nullptr)
        return fail(rr_no_radius, "missing Radius");
    if (after_comment(word))
        return fail(rr_range_in_comment, "missing Range");
    start_record(kind_circle);
    // "abc" reads 0 and is refused; 1e-50 is positive as a double but rounds to float 0, and 1e39
    // exceeds FLT_MAX, so both are refused too.
    double radius = plain_number(word);
    // Checked as stored too: a float must hold it and it must not round to 0.
    if (!(radius > 0) || !fits_float(radius) || !(static_cast<float>(radius) > 0))
        return fail_value(rr_bad_radius, "invalid Circle Radius, must be > 0", radius);
    rule_set_float(*next_rec, 1, static_cast<float>(radius));
    return position_tail({lat_end, rr_circle_no_lat, rr_circle_lat_in_comment, "missing Latitude", rr_circle_lat_range,
                          "invalid Latitude range [-90..90]", -90, 90},
                         {lon_end, rr_circle_no_lon, rr_circle_lon_in_comment, "missing Longitude",
                          rr_circle_lon_range, "invalid Longitude range [-180..180]", -180, 180});
}

int compass_rule()
{
    char *word = line_word(" \t,");
    if (word == nullptr)
        return fail(rr_no_direction, "missing Compass Direction");
    if (after_comment(word))
        return fail(rr_direction_in_comment, "missing Direction");
    int dir = 0;
    // Matching starts at 1 and ignores case, so "ne" and "NE" both give 2.
    for (int i = 1; i < compass_count && dir == 0; i++)
        if (strcasecmp(word, compass_names[i]) == 0)
            dir = i;
    if (dir == 0) {
        print_msg("\a\aError: %s[%d]: invalid compass Direction %s:\n%s\n", shown(file_name),
                  static_cast<int>(line_number), shown(word), shown(line_copy));
        return rr_bad_direction;
    }
    // The record begins only after the direction is valid.
    start_record(kind_compass);
    next_rec->args[0][0] = static_cast<uint8_t>(dir);
    return position_tail({lat_end, rr_compass_no_lat, rr_compass_lat_in_comment, "missing Latitude",
                          rr_compass_lat_range, "invalid Latitude range [-90..90]", -90, 90},
                         {lon_end, rr_compass_no_lon, rr_compass_lon_in_comment, "missing Longitude",
                          rr_compass_lon_range, "invalid Longitude range [-180..180]", -180, 180});
}

int rectangle_rule()
{
    // Longitude1 uses lat_end like the latitudes; only Longitude2, the last argument, also ends at
    // a comment character.
    const angle_arg corners[4] = {
        {lat_end, rr_no_lat1, rr_lat1_in_comment, "missing Latitude1", rr_lat1_range, "invalid Latitude1 range [-90..90]", -90, 90},
        {lat_end, rr_no_lon1, rr_lon1_in_comment, "missing Longitude1", rr_lon1_range, "invalid Longitude1 range [-180..180]", -180, 180},
        {lat_end, rr_no_lat2, rr_lat2_in_comment, "missing Latitude2", rr_lat2_range, "invalid Latitude2 range [-90..90]", -90, 90},
        {lon_end, rr_no_lon2, rr_lon2_in_comment, "missing Longitude2", rr_lon2_range, "invalid Longitude2 range [-180..180]", -180, 180},
    };
    for (int i = 0; i < 4; i++) {
        double value;
        int rc = read_angle(corners[i], &value, i == 0 ? kind_rectangle : 0);
        if (rc)
            return rc;
        // Corner value i goes to argument i + 1: Lat1, Lon1, Lat2, Lon2.
        rule_set_float(*next_rec, i + 1, static_cast<float>(value));
    }
    store_rule();
    return 0;
}

int sector_rule()
{
    double angle1, angle2;
    // Both ends of 0..360 are accepted, and an angle word ends only at a tab or comma.
    int rc = read_angle({lat_end, rr_no_angle1, rr_angle1_in_comment, "missing Angle1", rr_angle1_range, "invalid Angle1, range [0..360]", 0, 360}, &angle1,
                        kind_sector);
    if (rc)
        return rc;
    rule_set_float(*next_rec, 1, static_cast<float>(angle1));
    rc = read_angle({lat_end, rr_no_angle2, rr_angle2_in_comment, "missing Angle2", rr_angle2_range, "invalid Angle2, range [0..360]", 0, 360}, &angle2);
    if (rc)
        return rc;
    rule_set_float(*next_rec, 2, static_cast<float>(angle2));

    char *word = line_word(" \t,#/;");
    if (word == nullptr)
        return fail(rr_no_inner, "missing Inner Range");
    if (after_comment(word))
        return fail(rr_inner_in_comment, "missing Inner Range");
    // The first character must be a digit, so "-1", "+2" and ".5" are refused while 0 is accepted.
    if (word[0] < '0' || word[0] > '9')
        return fail(rr_bad_inner, "invalid or missing Inner Range");
    double inner = plain_number(word);
    if (!fits_float(inner))
        return fail(rr_bad_inner, "invalid or missing Inner Range");
    float stored_inner = static_cast<float>(inner);
    rule_set_float(*next_rec, 3, stored_inner);

    word = line_word(" \t,#/;");
    // At line end or a comment the outer range is left out and the fourth value stays 0 from the
    // table reset.
    if (word != nullptr && !after_comment(word)) {
        // Example: inner 1.00000001 and outer 1.00000002 both round to float 1.0, so the stored
        // comparison refuses them.
        double outer = plain_number(word);
        // Compared as stored, so that the outer range stays above the inner one.
        if (!fits_float(outer) || !(static_cast<float>(outer) > stored_inner))
            return fail_value(rr_bad_outer, "invalid Outer Range, must be > Inner Range", outer);
        rule_set_float(*next_rec, 4, static_cast<float>(outer));
    }
    store_rule();
    return 0;
}

int implicit_rule()
{
    // Any code but drop sets pass, and a later implicit line overwrites an earlier one.
    conf_image.implicit_action = action_code == action_drop ? implicit_drop : implicit_pass;
    implicit_lines++;
    // Counted in rule_lines so implicit lines share the rule_max limit; they are taken off again
    // for rule_count.
    rule_lines++;
    return 0;
}

// A line the reader can take: no NUL byte, no carriage return alone.
int line_bytes_fit(int length)
{
    int before_cr = 0;
    // before_cr receives the length of text before the stray carriage return, so the message shows
    // only that part.
    switch (line_fault_of(length, &before_cr)) {
    case line_nul_byte:
        print_msg("\a\aError: %s[%d]: line holds a NUL byte:\n%s\n", shown(file_name), static_cast<int>(line_number),
                  shown(line_copy));
        return rr_nul_byte;
    case line_stray_cr:
        print_msg("\a\aError: %s[%d]: carriage return without line feed after:\n%s\n", shown(file_name),
                  static_cast<int>(line_number), shown_part(line_copy, before_cr));
        return rr_stray_cr;
    case line_sound:
        break;
    }
    return 0;
}

// The line's first word, drop or pass, into action_code.
int take_action(const char *word)
{
    const rule_action_row *action = nullptr;
    // A whole, case-insensitive match is needed: "D" and "PASS" pass, "dr" is refused.
    for (const rule_action_row &row : rule_actions)
        if (strcasecmp(word, row.word) == 0) {
            action = &row;
            break;
        }
    if (action == nullptr) {
        print_msg("\a\aError: %s[%d]: action %s invalid:\n%s\n", shown(file_name), static_cast<int>(line_number),
                  shown(word), shown(line_copy));
        return rr_bad_action;
    }
    // Guards against a table row whose code the rest of the reader has no branch for.
    if (action->code != action_drop && action->code != action_pass) {
        print_msg("\a\aInternal Error: processing error 1: %s[%d]:\n%s\n", shown(file_name),
                  static_cast<int>(line_number), shown(line_copy));
        return rr_action_not_handled;
    }
    action_code = static_cast<uint8_t>(action->code);
    return 0;
}

// The command word after the action, while the table has room: its row in
// rule_cmds in *found.
int take_command(int *found)
{
    char *word = line_word(" \t,");
    if (word == nullptr)
        return fail(rr_missing_arguments, "missing arguments");
    if (std::strchr(comment_chars, word[0]) != nullptr)
        return fail(rr_missing_command, "missing command");

    // Checked before the command is known, so once rule_max lines are counted even an implicit
    // line is refused.
    if (rule_lines >= rule_max) {
        print_msg("\a\aError: %s[%d]: rule limit (%d) exceeded:\n%s\n", shown(file_name), static_cast<int>(line_number),
                  rule_max, shown(line_copy));
        return rr_rule_limit;
    }

    int matches;
    *found = prefix_lookup(word, rule_cmds, &rule_cmd_row::name, &matches);
    if (*found == prefix_ambiguous) {
        // The message gives how many command names the word matched.
        print_msg("\a\aError: %s[%d]: Ambiguous command: %d:\n%s\n", shown(file_name),
                  static_cast<int>(line_number), matches, shown(line_copy));
        return rr_bad_command;
    }
    if (*found == prefix_none) {
        print_msg("\a\aError: %s[%d]: command %s invalid:\n%s\n", shown(file_name),
                  static_cast<int>(line_number), shown(word), shown(line_copy));
        return rr_bad_command;
    }
    return 0;
}

// The rest of the line, by the command's kind.
int run_rule(int kind)
{
    switch (kind) {
    case kind_implicit:
        return implicit_rule();
    case kind_destin:
    case kind_source:
        return call_rule(static_cast<uint8_t>(kind));
    case kind_circle:
        return circle_rule();
    case kind_compass:
        return compass_rule();
    case kind_rectangle:
        return rectangle_rule();
    case kind_sector:
        return sector_rule();
    default:
        print_msg("\a\aError: Internal processing error 2: %s[%d]:\n%s\n", shown(file_name),
                  static_cast<int>(line_number), shown(line_copy));
        return rr_kind_not_handled;
    }
}

// One line already in line_buf: 0 when it is accepted or skipped.
int process_line(int length)
{
    if (int rc = line_bytes_fit(length))
        return rc;
    line_words_begin();
    char *word = line_word(" \t,");
    // Blank lines and lines starting with a comment character are skipped and return 0.
    if (word == nullptr || std::strchr(comment_chars, word[0]) != nullptr)
        return 0;
    if (int rc = take_action(word))
        return rc;
    int found;
    if (int rc = take_command(&found))
        return rc;
    return run_rule(rule_cmds[found].code);
}

} // namespace

int rules_read(std::FILE *in, const char *name)
{
    // The stream is held and then read as rules_process reads an opened file.
    hold_stream(in);
    return rules_read_held(name);
}

int rules_read_held(const char *name)
{
    file_name = name;
    line_read_begin();
    // Pass stays the implicit action when no implicit line appears.
    conf_image.implicit_action = implicit_pass;
    rule_lines = 0;
    conf_image.rule_count = 0;
    rules_processed = 0;
    implicit_lines = 0;
    line_number = 0;
    // Zeroing the whole table gives unused argument bytes a known value, which call-sign padding,
    // an omitted outer range and the repeat check of rules_check rely on.
    std::memset(rule_table, 0, sizeof rule_table);
    next_rec = rule_table;

    for (;;) {
        int got = line_read();
        // Counted before the result is checked, so a read error names the failing line and at end
        // of file the count is one past the last line, as rules_last_line returns it.
        if (line_number < INT32_MAX)
            line_number++;
        if (got == line_read_error) {
            print_msg("\a\aError: %s[%d]: read error: %s\n", shown(file_name), static_cast<int>(line_number),
                      std::strerror(errno));
            return rules_read_failed;
        }
        if (got == line_end_of_file)
            break;
        int rc = process_line(got);
        // The first failure returns at once; earlier records stay in the table and rules_stored
        // counts them, while rule_count and rules_processed stay 0.
        if (rc != 0)
            return rc;
    }

    // Implicit lines are counted in rule_lines but hold no record, so they are subtracted.
    conf_image.rule_count = static_cast<uint16_t>(rule_lines - implicit_lines);
    rules_processed = 1;
    print_msg("Rules processed %d, implicit %d\n", static_cast<int>(conf_image.rule_count),
              static_cast<int>(implicit_lines));
    return 0;
}

// The pointer difference is the number of records stored, also after a failed read.
int rules_stored() { return static_cast<int>(next_rec - rule_table); }

int rules_last_line() { return static_cast<int>(line_number); }

int rules_process(const char *name)
{
    if (name == nullptr) {
        print_msg("rules_process: Error: param rfp is invalid\n");
        return rr_no_name;
    }
    // A file that cannot be held returns rr_cannot_open with no message printed here.
    if (!hold_file(name, "rb"))
        return rr_cannot_open;
    return rules_read_held(name);
}
