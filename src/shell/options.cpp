/*
 * Reads the command line into a cli_options record and runs the parts of it that come before the
 * prompt, or instead of it. parse_options resets the record and walks getopt_long over a
 * long-option array built from opt_table, handing each code to take_option. It then checks what is
 * left over and the combinations. run_options prints help or version, opens the trace, and runs
 * --list-ports and the checks. It returns -1 when none of those ends the run, and only then is
 * run_session meant to follow. run_session sets the console flags and runs the -c lines or the
 * prompt loop.
 */
#include "shell/options.h"

#include "download/download.h"
#include "dz_version.h"
#include "ground/console.h"
#include "ground/hints.h"
#include "ground/interrupt.h"
#include "ground/shown.h"
#include "ground/state.h"
#include "image/conf_image.h"
#include "link/port_list.h"
#include "link/trace.h"
#include "map/map.h"
#include "shell/checks.h"
#include "shell/commands.h"
#ifndef _WIN32
#include "shell/completion.h"
#endif
#include "shell/prompt.h"

#include <getopt.h>
#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Option codes: the character of an option with a short form, the others
// above every character so that they never meet one.
enum opt_code {
    // A short option's code is its own letter, so getopt_long returns the same value for -c and
    // --command.
    opt_help = 'h',
    opt_version = 'V',
    opt_command = 'c',
    opt_yes = 'y',
    // Long-only codes start at 256, above any character value; has_short relies on this split.
    opt_bail = 256,
    opt_check_config,
    opt_check_rules,
    opt_check_firmware,
    opt_strict,
    opt_list_ports,
    opt_trace,
    opt_map,
};

// One row feeds both getopt_long's array in read_options and the help's option list, so the two
// cannot drift apart; a non-null arg makes the option required_argument.
struct opt_row {
    int code;
    const char *name;
    const char *arg;  // the argument's name in the help, nullptr for none
    const char *text; // the help line
};

// Searched in order; the help lists them in this order too.
constexpr opt_row opt_table[] = {
    {opt_command, "command", "LINE", "run LINE as if typed at the prompt, with no prompt (repeatable)"},
    {opt_bail, "bail", nullptr, "end the run at the first command that fails (status 4)"},
    {opt_yes, "yes", nullptr, "answer yes to every question of download and firmware"},
    {opt_check_config, "check-config", "FILE", "check a station configuration file as configure does"},
    {opt_check_rules, "check-rules", "FILE", "check a packet filter rules file as rules does"},
    {opt_check_firmware, "check-firmware", "FILE", "check an Intel HEX firmware file as firmware does"},
    {opt_strict, "strict", nullptr, "with the checks: any warning fails them, as an error does"},
    {opt_map, "map", "FILE", "with --check-rules: draw its rules on a map (.svg, .geojson)"},
    {opt_list_ports, "list-ports", nullptr, "list the serial ports and their states"},
    {opt_trace, "trace", "FILE", "write every byte that crosses the serial line to FILE"},
    {opt_help, "help", nullptr, "display this help and exit"},
    {opt_version, "version", nullptr, "output version information and exit"},
};

// The reader each check option runs.
constexpr struct {
    // take_check turns the option code into the check kind that run_checks reads.
    int code;
    int kind;
} check_options[] = {
    {opt_check_config, check_config},
    {opt_check_rules, check_rules},
    {opt_check_firmware, check_firmware},
};
// Sizes long_opts, which gets one entry more than this for its terminator.
constexpr int opt_count = static_cast<int>(std::size(opt_table));

// The short options, for getopt_long: ':' first, so that a missing argument
// is told apart from an unknown option.
constexpr char short_options[] = ":c:yhV";

// True only for the four letter codes, which print_help shows with their "-X, " form.
bool has_short(int code) { return code < 256; }

// A linear search; nullptr for a code with no row, such as the optopt of 0 that an unknown long
// option leaves.
const opt_row *find_opt(int code)
{
    for (const opt_row &row : opt_table)
        if (row.code == code)
            return &row;
    return nullptr;
}

// The format attribute lets the compiler check each refuse call's arguments against its format
// string.
int refuse(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// One line on what is wrong, then the usage line.
int refuse(const char *fmt, ...)
{
    // Always returns exit_usage, so callers can return its result directly as the run's status.
    std::fprintf(stderr, "%s: ", program_name);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "\nUsage: %s [OPTION]...\nTry '%s --help' for more information.\n",
                 program_name, program_name);
    return exit_usage;
}

void print_help()
{
    print_msg("Usage: %s [OPTION]...\n"
                "Sets up a Diriduzede packet digipeater over a serial line.\n"
                "\n"
                "With no option it starts at the \"Command> \" prompt, where it reads a\n"
                "station configuration file and a packet filter rules file, downloads\n"
                "them to the device and updates its firmware. Type help there for the\n"
                "commands. The files are read from the folder it was started in.\n"
                "\n"
                "-c runs its lines in order after the start-up, with no banner, summary\n"
                "or prompt, and ends; standard input only answers the questions. The\n"
                "checks read their files in the order given, with no port and no\n"
                "prompt; --list-ports lists and ends too. --trace goes with the prompt.\n"
                "A file that reads is then looked over for lines that read otherwise\n"
                "than their writer probably meant: each gives a line FILE:LINE: warning:\n"
                "on standard output, and a count of them follows. A file that fails\n"
                "gets, after the reader's own message, a line FILE:LINE: error: and\n"
                "FILE: 1 error. --check-firmware refuses what the Diriduzede's loader\n"
                "refuses: %s, and\n"
                "%s.\n"
                "\n"
                "Options:\n",
                program_name, loader_rule_length, loader_rule_alignment);
    // The widest "name=ARG" sets the column: "check-firmware=FILE" is 14 + 1 + 4 = 19, so every
    // left part is padded to 19.
    int width = 0;
    for (const opt_row &row : opt_table) {
        int w = static_cast<int>(std::strlen(row.name) + (row.arg ? std::strlen(row.arg) + 1 : 0));
        if (w > width)
            width = w;
    }
    for (const opt_row &row : opt_table) {
        // 64 bytes is ample for the widest left part of 19 characters; snprintf would cut a longer
        // one rather than overrun.
        char left[64];
        std::snprintf(left, sizeof left, "%s%s%s", row.name, row.arg ? "=" : "", row.arg ? row.arg : "");
        // Rows without a short form start with six spaces, so their long names line up under the
        // "-X, --" rows.
        if (has_short(row.code))
            print_msg("  -%c, --%-*s  %s\n", row.code, width, left, row.text);
        else
            print_msg("      --%-*s  %s\n", width, left, row.text);
    }
    print_msg("\n"
                "A command fails (for -c and --bail) when its word is unknown or\n"
                "ambiguous, an argument is missing or refused, or:\n");
    // fail_table rows that have a when text get a line each; the rows with a null when are
    // gathered on the "Never:" line below.
    for (int i = 0; i < fail_rows; i++)
        if (fail_table[i].when != nullptr)
            print_msg("  %-12s %s\n", fail_table[i].names, fail_table[i].when);
    print_msg("  Never:");
    for (int i = 0; i < fail_rows; i++)
        if (fail_table[i].when == nullptr)
            print_msg(" %s%s", fail_table[i].names, i + 1 < fail_rows ? "," : ".\n");
    print_msg("\n"
                "On a terminal, and with -c, --bail or --yes, lines that explain follow\n"
                "the messages: the warnings of configure, rules and firmware's file, the\n"
                "reason a file did not open, and what a number in a download message\n"
                "means:\n");
    // Each download message family prints its header, then one line for each code and its meaning.
    for (const dwn_meaning_family *family : dwn_meaning_families) {
        print_msg("  %s:\n", family->messages);
        for (int i = 0; i < family->count; i++)
            print_msg("    %3d  %s\n", family->rows[i].code, family->rows[i].text);
    }
    print_msg("\n"
                "With -c or --bail and an output that is no terminal, the output has no\n"
                "bells and the firmware progress comes as whole lines, for a log; the\n"
                "checks write no bells either when the output is no terminal.\n"
                "\n"
                "Ctrl-C stops a device exchange at a safe point and says what state the\n"
                "device is in; at an operator's prompt it goes back to the prompt.\n"
                "Otherwise an interrupt, and SIGTERM, SIGHUP or SIGPIPE, end the run\n"
                "with the port closed and its lock file removed.\n"
                "\n"
                "Exit status: 0 after exit, quit or x, when every command of -c or\n"
                "--bail worked, or when every file checked passed; 1 at the end of the\n"
                "input (without --bail); 2 for a bad command line or a file that failed\n"
                "its check (or gave a warning, with --strict); 3 when a port read\n"
                "fails; 4 when a command of -c or --bail failed; 128 + the signal's\n"
                "number when one ended the run (130 for Ctrl-C, 143 SIGTERM, 129\n"
                "SIGHUP, 141 SIGPIPE).\n");
}

void print_version()
{
    print_msg("%s %s\n"
                "Copyright (c) 2026 the diriduzede developers\n"
                "License MIT: <https://opensource.org/license/mit>\n"
                "This is free software: you are free to change and redistribute it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n",
                program_name, DZ_VERSION);
}

// getopt_long's complaint, put in words: '?' or ':' with optopt naming the
// option (by its code), or 0 for an option that is not known.
int refuse_option(char **argv, int code)
{
    // Taken as the element that drew the complaint; whether it starts with "--" decides between
    // the long-form and short-form wording.
    const char *given = argv[optind - 1];
    const bool long_form = std::strncmp(given, "--", 2) == 0;
    // A known option given in long form was refused only for its argument. getopt_long puts its
    // code in optopt, so it either needs one and got none, or takes none and got "=value".
    if (const opt_row *row = find_opt(optopt); row != nullptr && long_form)
        return refuse(row->arg ? "option '--%s' requires an argument" : "option '--%s' doesn't allow an argument",
                      row->name);
    // ':' comes from a short option with no argument left, e.g. "-c" as the last word.
    if (code == ':')
        return refuse("option requires an argument -- '%c'", optopt);
    // A short letter that is not in short_options, e.g. -z.
    if (optopt != 0)
        return refuse("invalid option -- '%c'", optopt);
    // An unknown long option leaves optopt at 0; the whole word given is shown, passed through
    // shown().
    return refuse("unrecognized option '%s'", shown(given));
}

// Each LINE of -c is one line of the prompt: no line end inside, no longer.
int take_command(cli_options *opts)
{
    // The 65th -c is refused, since commands holds cli_max_commands (64) lines.
    if (opts->command_count == cli_max_commands)
        return refuse("at most %d commands can be given", cli_max_commands);
    // A line end would make one LINE into two prompt lines, unlike anything typed at the prompt.
    if (std::strpbrk(optarg, "\r\n") != nullptr)
        return refuse("a command holds a line end");
    // cmd_line_size is 256, so 255 characters fit with the terminator and 256 are refused, with
    // the same words the prompt uses.
    if (std::strlen(optarg) >= cmd_line_size)
        return refuse("%s", command_refusal(console_too_long));
    // The pointer into argv is kept, not the text; a later run_lines copies it into cmd_line.
    opts->commands[opts->command_count++] = optarg;
    return 0;
}

int take_check(cli_options *opts, int code)
{
    // The 33rd check is refused, since checks holds cli_max_checks (32) entries.
    if (opts->check_count == cli_max_checks)
        return refuse("at most %d files can be checked at once", cli_max_checks);
    // take_option calls this only with the three check codes, so one row matches and one entry is
    // added.
    for (const auto &c : check_options)
        if (c.code == code)
            opts->checks[opts->check_count++] = cli_check{c.kind, optarg};
    return 0;
}

// The option getopt_long gave as code, into opts.
int take_option(char **argv, int code, cli_options *opts)
{
    // A repeated --trace or --map replaces the earlier FILE: the last one given wins.
    switch (code) {
    case opt_help:
        opts->help = true;
        return 0;
    case opt_version:
        opts->version = true;
        return 0;
    case opt_list_ports:
        opts->list_ports = true;
        return 0;
    case opt_trace:
        opts->trace = optarg;
        return 0;
    case opt_strict:
        opts->strict = true;
        return 0;
    case opt_map:
        opts->map = optarg;
        return 0;
    case opt_command:
        return take_command(opts);
    case opt_bail:
        opts->bail = true;
        return 0;
    case opt_yes:
        opts->yes = true;
        return 0;
    case opt_check_config:
    case opt_check_rules:
    case opt_check_firmware:
        return take_check(opts, code);
    default:
        return refuse_option(argv, code);
    }
}

// The options in order, to the first refused; --help and --version end the
// parsing, as in any GNU program.
int read_options(int argc, char **argv, cli_options *opts)
{
    // Zero-initialised, so the extra last entry is the all-null terminator that getopt_long looks
    // for.
    option long_opts[opt_count + 1] = {};
    for (int i = 0; i < opt_count; i++)
        long_opts[i] = {opt_table[i].name, opt_table[i].arg ? required_argument : no_argument, nullptr,
                        opt_table[i].code};

    // getopt_long then prints nothing itself; refuse_option words each complaint.
    opterr = 0; // the messages are ours, the same on every platform
    for (;;) {
        // -1 means no option is left; any word still there is dealt with by parse_options through
        // optind.
        int code = getopt_long(argc, argv, short_options, long_opts, nullptr);
        if (code == -1)
            return 0;
        int result = take_option(argv, code, opts);
        // Stopping at --help or --version skips the rest: "--help --bogus" prints the help, while
        // "--bogus --help" is refused. It also means at most one of the two is ever set.
        if (result != 0 || opts->help || opts->version)
            return result;
    }
}

// --map with one rules file to draw, and a name that says the format.
int check_map_option(const cli_options *opts)
{
    // Each rules check adds 1, since the comparison gives 0 or 1.
    int rules = 0;
    for (int i = 0; i < opts->check_count; i++)
        rules += opts->checks[i].kind == check_rules;
    if (rules == 0)
        return refuse("option '--map' goes with --check-rules");
    if (rules > 1)
        return refuse("option '--map' draws one rules file: give --check-rules once");
    // The format is judged from the name alone, before anything is opened.
    if (map_format_of(opts->map) == map_unknown_format)
        return refuse("option '--map' writes FILE.svg, FILE.geojson or FILE.json, or SVG to - (standard "
                      "output), not '%s'",
                      opts->map);
    return 0;
}

} // namespace

// Must run before run_options and run_session, which read only the record it fills.
int parse_options(int argc, char **argv, cli_options *opts)
{
    *opts = cli_options{};
    // Quoted text is escaped everywhere but at the plain piped prompt.
    shown_escaped = argc > 1 || isatty(0);
    int result = read_options(argc, argv, opts);
    if (result != 0 || opts->help || opts->version)
        return result;
    // A word that is no option is left, e.g. a file name given without --check-config.
    if (optind < argc)
        return refuse("unexpected argument '%s'", shown(argv[optind]));
    // --strict changes only how the checks judge warnings, so alone it is refused.
    if (opts->strict && opts->check_count == 0)
        return refuse("option '--strict' goes with --check-config, --check-rules or --check-firmware");
    // Comes last, so the other refusals are reported before a --map one.
    if (opts->map != nullptr)
        return check_map_option(opts);
    return 0;
}

int run_options(const cli_options *opts)
{
    // read_options stops at the first of --help and --version, so only one of these branches can
    // run.
    if (opts->help) {
        print_help();
        return 0;
    }
    if (opts->version) {
        print_version();
        return 0;
    }
    // Opened before the -1 return, so a trace that cannot be written ends the run with exit_usage
    // before the prompt starts.
    if (opts->trace != nullptr) {
        int opened = trace_open(opts->trace);
        if (opened == trace_busy) {
            std::fprintf(stderr, "%s: the trace %s is being written by another run\n", program_name,
                         shown(opts->trace));
            return exit_usage;
        }
        // Both left as they are: a link may lead anywhere, a device may be the port.
        if (opened == trace_symlink) {
            std::fprintf(stderr, "%s: cannot write the trace %s: a symbolic link (name the file itself)\n",
                         program_name, opts->trace);
            return exit_usage;
        }
        if (opened == trace_not_file) {
            std::fprintf(stderr, "%s: cannot write the trace %s: not a regular file or a FIFO\n", program_name,
                         opts->trace);
            return exit_usage;
        }
        if (opened != trace_opened) {
            // errno is saved before fprintf can change it; ENXIO gets a hint about a FIFO with no
            // reader.
            int error = errno;
            std::fprintf(stderr, "%s: cannot write the trace %s: %s%s\n", program_name, shown(opts->trace),
                         std::strerror(error), error == ENXIO ? " (a FIFO that nothing reads)" : "");
            return exit_usage;
        }
    }
    // Neither --list-ports nor a check: -1 tells the caller to go on to run_session.
    if (!opts->list_ports && opts->check_count == 0)
        return -1;
    // The map is opened before any listing or check, so a map that cannot be opened fails the run
    // before a file is read.
    std::FILE *map = nullptr;
    if (opts->map != nullptr && (map = open_map(opts->map)) == nullptr)
        return exit_usage;
    if (opts->list_ports)
        list_ports();
    // The checks are read by a person or a log: lines that explain follow the
    // messages, and a log gets no bells.
    console_explain = true;
    // Bells are dropped when standard output is no terminal, for a log.
    console_plain = !isatty(1);
    int status = run_checks(opts->checks, opts->check_count, opts->strict);
    // finish_map gets the checks' status along with the map file and the checks; its result is the
    // run's status.
    return map != nullptr ? finish_map(map, opts->map, opts->checks, opts->check_count, status) : status;
}

int run_session(const cli_options *opts)
{
    // --bail alone also counts as scripted: a log-like output without the interactive prompt
    // handling.
    const bool scripted = opts->command_count > 0 || opts->bail;
    // Interactive only for the plain prompt on a terminal, the one case where an operator's Ctrl-C
    // goes back to the prompt.
    console_interactive = !scripted && isatty(0);
    console_plain = scripted && !isatty(1);
    console_assume_yes = opts->yes;
    console_explain = scripted || opts->yes || isatty(0);
    interrupt_install();
    // -c lines run with no banner, summary or prompt; conf_reset still comes first on both paths.
    if (opts->command_count > 0) {
        conf_reset();
        return run_lines(opts->commands, opts->command_count);
    }
    print_banner();
    conf_reset();
    help_summary();
    console_puts("\n");
#ifndef _WIN32
    // Completion is set only when line editing began, and never on Windows.
    if (console_begin_editing())
        console_set_completer(complete_command_line);
#endif
    return shell_loop(opts->bail);
}
