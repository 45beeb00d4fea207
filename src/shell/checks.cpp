#include "shell/checks.h"

#include "config/conf_check.h"
#include "config/conf_reader.h"
#include "firmware/firmware.h"
#include "firmware/inhex_check.h"
#include "ground/console.h"
#include "ground/shown.h"
#include "image/conf_image.h"
#include "rules/rules_check.h"
#include "ground/state.h"
#include "map/map.h"
#include "rules/rules_reader.h"

#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define fdopen _fdopen
#else
#include <unistd.h>
#endif

#include <cstdlib>

namespace {

// The line number that text begins with after prefix, and the text after
// it and after rest; nullptr when text does not begin so.
const char *after_number(const char *text, const char *prefix, const char *rest, long *line)
{
    size_t n = std::strlen(prefix);
    if (std::strncmp(text, prefix, n) != 0 || text[n] < '0' || text[n] > '9')
        return nullptr;
    char *end;
    long value = std::strtol(text + n, &end, 10);
    size_t r = std::strlen(rest);
    if (std::strncmp(end, rest, r) != 0)
        return nullptr;
    *line = value;
    return end + r;
}

// The reader's first error again, as "FILE:LINE: error: TEXT", the line
// taken out of the message where it names one ("FILE: error: TEXT" where it
// names none), then the file's count.
void name_error(const cli_check &c, const char *message)
{
    long line = 0;
    char text[512];
    std::snprintf(text, sizeof text, "%s", message);
    const char *rest = nullptr;
    if (c.kind == check_config) {
        // "line 7: invalid ...: the line"
        rest = after_number(text, "line ", ": ", &line);
    } else if (c.kind == check_rules) {
        // "NAME[7]: command sideways invalid:", the line itself below it
        size_t n = std::strlen(c.file);
        if (std::strncmp(text, c.file, n) == 0)
            rest = after_number(text + n, "[", "]: ", &line);
        if (rest != nullptr) {
            size_t len = std::strlen(rest);
            if (len > 0 && rest[len - 1] == ':')
                text[rest - text + static_cast<long>(len) - 1] = '\0';
        }
    } else {
        // "checksum mismatch (0x01) for line 2 in Firmware file!"
        static constexpr char in_file[] = " in Firmware file!";
        char *at = std::strstr(text, " for line ");
        if (at != nullptr && after_number(at, " for line ", in_file, &line) != nullptr) {
            *at = '\0';
            rest = text;
        }
    }
    if (rest == nullptr) {
        line = 0;
        rest = text;
    }
    if (line > 0)
        print_msg("%s:%ld: error: %s\n", shown(c.file), line, rest);
    else
        print_msg("%s: error: %s\n", shown(c.file), rest);
}

} // namespace

int run_checks(const cli_check *checks, int count, bool strict)
{
    conf_reset(); // as at start-up
    int failed = 0;
    int warned = 0;
    for (int i = 0; i < count; i++) {
        const cli_check &c = checks[i];
        console_keep_errors(true);
        // The warnings come only after a reading without error, and after
        // its own messages, which stay those of the command at the prompt;
        // they look over the lines that reading held, never the file again.
        int warnings = 0;
        bool read = false;
        switch (c.kind) {
        case check_config:
            if (conf_process(c.file) != 0) {
                print_msg("\a\aError: Configuration processing failed\n");
            } else {
                read = true;
                warnings = conf_check(c.file);
            }
            break;
        case check_rules:
            if (rules_process(c.file) != 0) {
                print_msg("\a\aError: Rule processing failed\n");
            } else {
                read = true;
                warnings = rules_check(c.file);
            }
            break;
        case check_firmware: {
            // The firmware command's first step: the whole HEX file verified.
            int total = fw_open_checked(c.file, nullptr);
            if (total > 0) {
                read = true;
                print_msg("Firmware file %s: %d records\n", shown(c.file), total);
                warnings = inhex_check(c.file);
            }
            break;
        }
        }
        const char *error = console_first_error();
        console_keep_errors(false);
        if (!read || warnings < 0) {
            failed++;
            if (error[0] != '\0') {
                name_error(c, error);
                print_msg("%s: 1 error\n", shown(c.file));
            }
        } else {
            warned += warnings;
        }
    }
    if (failed > 0 || (strict && warned > 0))
        return exit_check_failed;
    return 0;
}

std::FILE *open_map(const char *name)
{
    if (std::strcmp(name, "-") == 0) {
        std::fflush(stdout);
        int fd = dup(1);
        std::FILE *file = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (file == nullptr || dup2(2, 1) < 0) {
            std::fprintf(stderr, "%s: cannot write the map to standard output: %s\n", program_name,
                         std::strerror(errno));
            return nullptr;
        }
#ifdef _WIN32
        _setmode(fd, _O_BINARY);
#endif
        return file;
    }
    char why[128];
    std::FILE *file = map_open(name, why, sizeof why);
    if (file == nullptr)
        std::fprintf(stderr, "%s: cannot write the map %s: %s\n", program_name, name, why);
    return file;
}

int finish_map(std::FILE *file, const char *map_name, const cli_check *checks, int count, int status)
{
    map_source source = {};
    const char *station_file = nullptr;
    for (int i = 0; i < count; i++) {
        if (checks[i].kind == check_rules)
            source.rules_file = checks[i].file;
        if (checks[i].kind == check_config)
            station_file = checks[i].file;
    }
    source.rules_read = rules_stored();
    source.check_passed = rules_processed != 0;
    source.failed_line = source.check_passed ? 0 : rules_last_line();
    source.station_file = station_file;
    source.station_known = station_file != nullptr && conf_processed != 0;
    source.no_station_why = station_file == nullptr ? "no station file (give --check-config)"
                                                    : "the station file failed its check";
    bool written = map_write(file, map_format_of(map_name), &source);
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::fprintf(stderr, "%s: cannot write the map %s: %s\n", program_name, map_name, std::strerror(error));
        if (status == 0)
            status = exit_check_failed;
    }
    return status;
}
