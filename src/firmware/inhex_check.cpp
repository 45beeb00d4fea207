#include "firmware/inhex_check.h"

#include "firmware/inhex.h"
#include "ground/console.h"
#include "ground/lines.h"
#include "ground/warnings.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The whole file is seen before a warning can be placed (an extended address
// is unused only if no data record follows it), so the warnings are gathered
// and printed in line order at the end.

namespace {

struct hex_warning {
    unsigned long line;
    std::string text;
};

// The bytes one data record writes, [start, end).
struct hex_span {
    unsigned long long start;
    unsigned long long end;
    unsigned long line;
};

// Writes to addresses written before, and lines that are no record: the
// first few named one by one.
constexpr size_t overlaps_named = 20;
constexpr unsigned long strays_named = 20;

// A line of nothing but blanks says nothing: it is passed over without a word.
bool blank_line(const char *line, int len)
{
    for (int i = 0; i < len; i++)
        if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\f')
            return false;
    return true;
}

std::vector<hex_warning> found;

void note(unsigned long line, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

void note(unsigned long line, const char *fmt, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    found.push_back({line, text});
}

void note_overlaps(std::vector<hex_span> &spans)
{
    std::sort(spans.begin(), spans.end(), [](const hex_span &a, const hex_span &b) {
        return a.start != b.start ? a.start < b.start : a.line < b.line;
    });
    struct overlap {
        unsigned long line;
        unsigned long other;
        unsigned long long address;
    };
    std::vector<overlap> overlaps;
    unsigned long long reach = 0;
    unsigned long reach_line = 0;
    for (const hex_span &s : spans) {
        if (reach_line != 0 && s.start < reach)
            overlaps.push_back({std::max(s.line, reach_line), std::min(s.line, reach_line), s.start});
        if (reach_line == 0 || s.end > reach) {
            reach = s.end;
            reach_line = s.line;
        }
    }
    std::sort(overlaps.begin(), overlaps.end(),
              [](const overlap &a, const overlap &b) { return a.line < b.line; });
    for (size_t i = 0; i < overlaps.size() && i < overlaps_named; i++)
        note(overlaps[i].line, "this data record writes address 0x%08lX, which line %lu writes too",
             static_cast<unsigned long>(overlaps[i].address), overlaps[i].other);
    if (overlaps.size() > overlaps_named) {
        unsigned long more = static_cast<unsigned long>(overlaps.size() - overlaps_named);
        note(overlaps[overlaps_named].line, "%lu more data record%s address%s that another record writes", more,
             more == 1 ? " writes an" : "s write", more == 1 ? "" : "es");
    }
}

// What the reading has seen so far.
struct hex_scan {
    std::vector<hex_span> spans;
    unsigned long line_no = 0;
    unsigned long first_record = 0, last_record = 0, eof_line = 0;
    unsigned long after_eof = 0, first_after_eof = 0;
    unsigned long long base = 0;
    unsigned long base_line = 0; // an extended address no data record has used yet
    bool data = false;
    unsigned long strays = 0, first_unnamed_stray = 0;
};

// The loader is never sent a line that is no record; its writer may have
// meant it.
void note_stray(hex_scan &scan)
{
    if (++scan.strays <= strays_named)
        note(scan.line_no, "not a record: ignored");
    else if (scan.first_unnamed_stray == 0)
        scan.first_unnamed_stray = scan.line_no;
}

// A sound record: where it stands among the records, and what it writes or
// sets.
void take_record(hex_scan &scan, const char *line)
{
    if (scan.first_record == 0)
        scan.first_record = scan.line_no;
    scan.last_record = scan.line_no;
    if (scan.eof_line != 0 && scan.after_eof++ == 0)
        scan.first_after_eof = scan.line_no;
    unsigned length = static_cast<uint8_t>(hex_field(line + 1, 2));
    unsigned long long offset = static_cast<uint16_t>(hex_field(line + 3, 4));
    unsigned long long value = length >= 2 ? static_cast<uint16_t>(hex_field(line + 9, 4)) : 0;
    switch (line[8]) {
    case '0':
        if (length > 0) {
            scan.data = true;
            scan.spans.push_back({scan.base + offset, scan.base + offset + length, scan.line_no});
            scan.base_line = 0;
        }
        break;
    case '1':
        if (scan.eof_line == 0)
            scan.eof_line = scan.line_no;
        break;
    case '2':
    case '4':
        if (scan.base_line != 0)
            note(scan.base_line, "no data record uses this extended address (0x%08lX)",
                 static_cast<unsigned long>(scan.base));
        scan.base = line[8] == '2' ? value << 4 : value << 16;
        scan.base_line = scan.line_no;
        break;
    default:
        break;
    }
}

// Every line to its end: false, said, when the file cannot be read.
bool scan_lines(hex_scan &scan)
{
    char line[fw_line_size];
    int got;
    while ((got = fw_held_line(line)) >= 0) {
        scan.line_no++;
        int verdict = inhex_check_line(line, got, scan.line_no, false);
        if (verdict == hex_no_record && !blank_line(line, got))
            note_stray(scan);
        if (verdict == hex_record)
            take_record(scan, line);
    }
    bool read_failed = got == line_read_error;
    int read_errno = errno;
    if (read_failed) {
        print_msg("\a\aError: cannot read the Firmware file after line %lu: %s\n", scan.line_no,
                  std::strerror(read_errno));
        return false;
    }
    return true;
}

// What only the whole file shows.
void note_whole_file(hex_scan &scan)
{
    if (scan.base_line != 0)
        note(scan.base_line, "no data record uses this extended address (0x%08lX)",
             static_cast<unsigned long>(scan.base));
    if (scan.first_record != 0 && !scan.data)
        note(scan.first_record, "no data record has data: the file holds no firmware");
    if (scan.last_record != 0 && scan.eof_line == 0)
        note(scan.last_record,
             "no end-of-file record (:00000001FF) after this last record: the file may be cut short");
    if (scan.after_eof > 0)
        note(scan.first_after_eof, "%lu record%s after the end-of-file record of line %lu", scan.after_eof,
             scan.after_eof == 1 ? "" : "s", scan.eof_line);
    note_overlaps(scan.spans);
    if (scan.strays > strays_named) {
        unsigned long more = scan.strays - strays_named;
        note(scan.first_unnamed_stray, "%lu more line%s not a record: ignored", more, more == 1 ? " is" : "s are");
    }
}

// The warnings in line order: how many there were.
int report(const char *file_name)
{
    std::stable_sort(found.begin(), found.end(),
                     [](const hex_warning &a, const hex_warning &b) { return a.line < b.line; });
    warn_begin(file_name);
    for (const hex_warning &w : found)
        warn_at(static_cast<long>(w.line), "%s", w.text.c_str());
    found.clear();
    return warn_end();
}

} // namespace

int inhex_check(const char *file_name)
{
    found.clear();
    held_rewind();
    hex_scan scan;
    if (!scan_lines(scan))
        return inhex_check_failed;
    note_whole_file(scan);
    return report(file_name);
}
