/*
 * Reads a configuration file line by line into conf_image, stopping at the first line that fails.
 * conf_process or conf_read hands the lines to conf_read_held, which resets the image and passes
 * each line to process_line. process_line refuses a line with a NUL byte or a stray carriage
 * return, skips blank and comment lines, and looks up the first word by prefix in conf_keywords.
 * run_item then sends the line's item to a take_ function, which reads the arguments and writes
 * one conf_image field. line_number is shared by all of them for their messages, and
 * conf_processed becomes 1 only when every line succeeds.
 */
#include "config/conf_reader.h"

#include "angles/angles.h"
#include "config/conf_keywords.h"
#include "ground/console.h"
#include "ground/lines.h"
#include "ground/shown.h"
#include "ground/state.h"
#include "ground/words.h"
#include "image/conf_image.h"
#include "link/baud.h"

#include <cerrno>
#include <cstring>

// Searched by prefix_lookup with the line's first word; position and base lead to the same item.
const conf_keyword conf_keywords[conf_keyword_count] = {
    {"call", item_call},           {"ssid", item_ssid},         {"position", item_position},
    {"base", item_position},       {"log", item_log},           {"dropmangld", item_dropmangld},
    {"haltonerr", item_haltonerr}, {"fixvalid", item_fixvalid}, {"host", item_host},
    {"tnc", item_tnc},             {"dstar", item_dstar},       {"nsr", item_nsr},
    {"relay", item_relay},         {"widemax", item_widemax},   {"widetotal", item_widetotal},
    {"dupewin", item_dupewin},     {"digipath", item_digipath},
};

namespace {

// Result codes of conf_process.
constexpr int conf_no_name = -1;
constexpr int conf_cannot_open = -2;
constexpr int conf_read_failed = -3;
constexpr int conf_nul_byte = -4;
constexpr int conf_stray_cr = -5;
constexpr int conf_bad_keyword = -7;
constexpr int conf_in_comment = -8;
constexpr int conf_bad_argument = -11;
constexpr int conf_no_handler = -70;

constexpr int call_max = 6;
constexpr int wide_limit = 6;

// Lines read so far in the current reading, reset by conf_read_held; it is the number each error
// message names.
int line_number;

// The next argument of the line, or nullptr after the "missing" message with
// its code in *result: -11 when there is none, -8 when it stands only inside
// the line's comment.
char *take_argument(const char *what, const char *delimiters, int *result)
{
    char *token = line_word(delimiters);
    // A token after a comment character exists in the line but is commented out, so it gets its
    // own code, -8, instead of -11.
    if (token == nullptr || after_comment(token)) {
        print_msg("\a\aError: line %d: missing %s argument: %s\n", line_number, what, shown(line_copy));
        *result = token == nullptr ? conf_bad_argument : conf_in_comment;
        return nullptr;
    }
    return token;
}

// Takes a number only when get_baud knows it as a rate, so a value get_baud has no entry for is
// refused with -11 and the field keeps its value.
int take_baud(uint32_t *field)
{
    int result;
    const char *token = take_argument("Baud", argument_delims, &result);
    if (token == nullptr)
        return result;
    int baud = read_int(token, int_skip_blanks);
    if (get_baud(baud) == nullptr) {
        print_msg("\a\aError: line %d: invalid Baud argument: %d: %s\n", line_number, baud, shown(line_copy));
        return conf_bad_argument;
    }
    *field = static_cast<uint32_t>(baud);
    return 0;
}

// The sign is stored upper-cased: "ab1cd" becomes "AB1CD". Six characters are accepted and seven
// are refused before anything is written.
int take_call()
{
    int result;
    const char *token = take_argument("Call Sign", argument_delims, &result);
    if (token == nullptr)
        return result;
    size_t length = std::strlen(token);
    if (length > call_max) {
        print_msg("\a\aError: line %d: invalid Call Sign argument: too long: %s\n", line_number, shown(line_copy));
        return conf_bad_argument;
    }
    // Over the start of the field with its zero byte; the tail stays.
    for (size_t i = 0; i <= length; i++)
        conf_image.call[i] = ascii_upper(token[i]);
    return 0;
}

int take_position()
{
    // The latitude ends only at a blank, tab or comma: a comment character
    // does not end it and is left for dmctodeg to refuse.
    const char *token = line_word(keyword_delims);
    if (token == nullptr) {
        print_msg("\a\aError: line %d: missing Station Latitude argument: %s\n", line_number, shown(line_copy));
        return conf_bad_argument;
    }
    // dmctodeg signals a bad angle by returning angle_error exactly, so the comparison is an exact
    // one.
    double lat = dmctodeg(token);
    if (lat == angle_error) {
        print_msg("\a\aError: line %d: invalid Station Latitude argument: %s: %s\n", line_number, shown(token),
                  shown(line_copy));
        return conf_bad_argument;
    }
    // The latitude is stored before the longitude is read, so a bad longitude leaves the new
    // latitude in the image; that reading then fails and conf_processed stays 0.
    conf_image.base_lat = static_cast<float>(lat);

    int result;
    token = take_argument("Station Longitude", argument_delims, &result);
    if (token == nullptr)
        return result;
    double lon = dmctodeg(token);
    if (lon == angle_error) {
        print_msg("\a\aError: line %d: invalid Station Longitude argument: %s: %s\n", line_number, shown(token),
                  shown(line_copy));
        return conf_bad_argument;
    }
    conf_image.base_lon = static_cast<float>(lon);
    return 0;
}

// A whole number in low..high (SSID, n, seconds).
int take_number(const char *what, uint16_t *field, int low, int high, bool prefixed)
{
    int result;
    const char *token = take_argument(what, argument_delims, &result);
    if (token == nullptr)
        return result;
    // Only the SSID passes prefixed, adding int_prefixed to read_int's flags. A value outside the
    // range is reported with its bounds, so dupewin 4 prints range [5..500] and returns -11.
    int value = read_int(token, int_skip_blanks | (prefixed ? int_prefixed : 0));
    if (value < low || value > high) {
        print_msg("\a\aError: line %d: invalid %s argument range [%d..%d]: %d: %s\n", line_number, what, low,
                  high, value, shown(line_copy));
        return conf_bad_argument;
    }
    *field = static_cast<uint16_t>(value);
    return 0;
}

int take_flag(uint16_t *field)
{
    int result;
    const char *token = take_argument("y | n", argument_delims, &result);
    if (token == nullptr)
        return result;
    *field = std::strchr("1tTyYeE", token[0]) != nullptr ? 1 : 0;
    return 0;
}

int take_digi_path()
{
    int result;
    // digi_path_delims has no comma, so the whole comma-separated list arrives as one token and is
    // split below.
    char *token = take_argument("Digi Path", digi_path_delims, &result);
    if (token == nullptr)
        return result;
    // Clearing every slot first means a shorter path does not keep slots from an earlier digipath
    // line.
    std::memset(conf_image.digi_path, 0, sizeof conf_image.digi_path);
    // The count follows the slots as they fill, so it never names a cleared one.
    digi_path_count = 0;
    int component = 0;
    char *p = token;
    // At most digi_slots pieces are taken. Empty pieces are skipped by the strspn, so "a,,b" fills
    // two slots, and reading stops at the end of the token.
    while (digi_path_count < digi_slots) {
        p += std::strspn(p, ",");
        if (*p == '\0')
            break;
        char *piece = p;
        size_t length = std::strcspn(piece, ",");
        p += length;
        // The piece is ended in place inside the line buffer, so strcspn on the next round starts
        // after it.
        if (*p != '\0')
            *p++ = '\0';
        component++;
        // component counts pieces from 1 for the message, so the third piece of nine characters is
        // reported as component 3.
        if (length > digi_component_max) {
            print_msg("\a\aError: line %d: Digi Path component %d: %s exceeds length %d: %s\n", line_number,
                      component, shown(piece), digi_component_max, shown(line_copy));
            return conf_bad_argument;
        }
        for (size_t i = 0; i < length; i++)
            conf_image.digi_path[digi_path_count][i] = ascii_upper(piece[i]);
        digi_path_count++;
    }
    return 0;
}

// Dispatches one item to its reader, passing the field and its range. widemax and widetotal both
// allow 1..6, dupewin 5..500 and SSID 0..15.
int run_item(int item)
{
    conf_image_t &c = conf_image;
    switch (item) {
    case item_call:
        return take_call();
    case item_ssid:
        return take_number("SSID", &c.ssid, 0, 15, true);
    case item_position:
        return take_position();
    case item_log:
        return take_flag(&c.log_port);
    case item_dropmangld:
        return take_flag(&c.drop_mangled);
    case item_haltonerr:
        return take_flag(&c.halt_on_error);
    case item_fixvalid:
        return take_flag(&c.fix_valid);
    case item_nsr:
        return take_flag(&c.nsr);
    case item_relay:
        return take_flag(&c.relay);
    case item_host:
        return take_baud(&c.host_baud);
    case item_tnc:
        return take_baud(&c.tnc_baud);
    case item_dstar:
        return take_baud(&c.dstar_baud);
    case item_widemax:
        return take_number("n", &c.wide_max, 1, wide_limit, false);
    case item_widetotal:
        return take_number("n", &c.wide_total, 1, wide_limit, false);
    case item_dupewin:
        return take_number("seconds", &c.dupe_window, 5, 500, false);
    case item_digipath:
        return take_digi_path();
    default:
        // Reached only by an item value that has no case here; it returns -70.
        print_msg("\a\aError: internal processing error 2: line %d: %s\n", line_number, shown(line_copy));
        return conf_no_handler;
    }
}

// One line in line_buf: 0 to go on, or the code of its failure.
int process_line(int length, int *items)
{
    int before_cr = 0;
    switch (line_fault_of(length, &before_cr)) {
    case line_nul_byte:
        print_msg("\a\aError: line %d: line holds a NUL byte: %s\n", line_number, shown(line_copy));
        return conf_nul_byte;
    case line_stray_cr:
        print_msg("\a\aError: line %d: carriage return without line feed after: %s\n", line_number,
                  shown_part(line_copy, before_cr));
        return conf_stray_cr;
    case line_sound:
        break;
    }
    line_words_begin();

    const char *token = line_word(keyword_delims);
    if (token == nullptr || std::strchr("#/;", token[0]) != nullptr)
        return 0;

    int matches;
    int found = prefix_lookup(token, conf_keywords, &conf_keyword::keyword, &matches);
    if (found == prefix_ambiguous) {
        print_msg("\a\aError: line %d: Ambiguous command: %s: %s\n", line_number, shown(token), shown(line_copy));
        return conf_bad_keyword;
    }
    if (found == prefix_none) {
        print_msg("\a\aError: line %d: command %s invalid: %s\n", line_number, shown(token), shown(line_copy));
        return conf_bad_keyword;
    }
    // The count rises once the keyword matches, even if its argument then fails; it is printed
    // only after a reading that succeeded.
    ++*items;
    return run_item(conf_keywords[found].item);
}

} // namespace

// A null name returns -1 and a file hold_file cannot take returns -2; otherwise the result is that
// of conf_read_held.
int conf_process(const char *file_name)
{
    if (file_name == nullptr) {
        print_msg("conf_process: Error: param rfp is invalid\n");
        return conf_no_name;
    }
    // Binary mode: line ends are handled by line_read on every platform, and
    // no byte of the file ends the reading early.
    if (!hold_file(file_name, "rb"))
        return conf_cannot_open;
    return conf_read_held(file_name);
}

int conf_read(std::FILE *file, const char *file_name)
{
    hold_stream(file);
    return conf_read_held(file_name);
}

// conf_reset_keep_rules runs first, so an item the file leaves out takes the value the reset gives
// it, not one from an earlier reading.
int conf_read_held(const char *file_name)
{
    conf_reset_keep_rules();

    line_read_begin();
    line_number = 0;
    int items = 0;
    int result = 0;
    for (;;) {
        int length = line_read();
        if (length == line_end_of_file)
            break;
        if (length == line_read_error) {
            // line_number counts only lines read, so the line that could not be read is
            // line_number + 1.
            print_msg("\a\aError: line %d: cannot read %s: %s\n", line_number + 1, shown(file_name),
                      std::strerror(errno));
            result = conf_read_failed;
            break;
        }
        line_number++;
        result = process_line(length, &items);
        if (result != 0)
            break;
    }
    // A reading that failed leaves a partly read image: download asks again
    // before it sends that.
    conf_processed = result == 0 ? 1 : 0;
    // The success message and its count appear only when every line was processed.
    if (result == 0)
        print_msg("Configuration items processed %d\n", items);
    return result;
}
