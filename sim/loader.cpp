// The device's firmware loader, entered when the host answers the power-on
// prompt with 0x16: it acknowledges the sync and the identifier, then takes
// Intel HEX record lines ended by CR, each answered by a status byte.

#include "sim.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned char ack = 0x06;
constexpr unsigned char nak = 0x15;
constexpr unsigned char no_start = 0x11;
constexpr unsigned char bad_sum = 0x12;
constexpr unsigned char buffer_full = 0x17;
constexpr char identifier[] = "VoVoDi1.0";
constexpr size_t line_room = 600; // more than any record line of 128 data bytes

// One entry of the --fw-status or --fw-delay schedule.
struct scheduled {
    long line;  // the Nth record line received since the loader started, resends included
    int value;  // --fw-status: the byte answered, or -1 for no answer at all; --fw-delay: milliseconds
};
std::vector<scheduled> schedule;
std::vector<scheduled> delays;

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

unsigned char loader_check_line(const std::string &line)
{
    if (line.empty() || line[0] != ':')
        return no_start;
    size_t digits = line.size() - 1;
    if (digits < 10 || digits % 2 != 0)
        return bad_sum;
    unsigned sum = 0;
    for (size_t i = 1; i < line.size(); i += 2) {
        int hi = hex_value(line[i]);
        int lo = hex_value(line[i + 1]);
        if (hi < 0 || lo < 0)
            return bad_sum;
        sum += static_cast<unsigned>(hi * 16 + lo);
    }
    size_t length = static_cast<size_t>(hex_value(line[1]) * 16 + hex_value(line[2]));
    if ((sum & 0xFF) != 0 || digits != 2 * length + 10)
        return bad_sum;
    return ack;
}

namespace {

// The scheduled answer to the Nth record line: a byte, -1 for silence, -2 for
// none scheduled.
int scheduled_status(long line)
{
    for (const scheduled &s : schedule)
        if (s.line == line)
            return s.value;
    return -2;
}

// How long the answer to the Nth record line is held back, in milliseconds.
int scheduled_delay(long line)
{
    for (const scheduled &s : delays)
        if (s.line == line)
            return s.value;
    return 0;
}

// Reads a list "N=V,..." of option into into; a V of "none" gives -1 when
// none_ok. False after a message.
bool parse_schedule(const char *option, const char *text, bool none_ok, long max, std::vector<scheduled> &into)
{
    std::string list = text;
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(',', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string item = list.substr(pos, end - pos);
        size_t eq = item.find('=');
        char *stop = nullptr;
        scheduled s{};
        bool ok = eq != std::string::npos && eq > 0;
        if (ok) {
            errno = 0;
            s.line = std::strtol(item.c_str(), &stop, 10);
            ok = stop == item.c_str() + eq && errno == 0 && s.line > 0;
        }
        if (ok) {
            std::string value = item.substr(eq + 1);
            if (none_ok && value == "none") {
                s.value = -1;
            } else {
                errno = 0;
                long v = std::strtol(value.c_str(), &stop, 0);
                ok = !value.empty() && *stop == '\0' && errno == 0 && v >= 0 && v <= max;
                s.value = static_cast<int>(v);
            }
        }
        if (!ok) {
            if (none_ok)
                std::fprintf(stderr, "diriduzede-sim: %s: %s is no N=S (S a byte or none)\n", option, item.c_str());
            else
                std::fprintf(stderr, "diriduzede-sim: %s: %s is no N=MS (MS from 0 to %ld)\n", option, item.c_str(),
                             max);
            return false;
        }
        into.push_back(s);
        pos = end + 1;
    }
    return true;
}

FILE *save_file;

void save_line(const std::string &line)
{
    if (save_file == nullptr)
        return;
    std::fprintf(save_file, "%s\n", line.c_str());
    std::fflush(save_file);
}

// Reads one line up to CR (the CR not kept), and when its first byte came
// in. False when the device went off.
bool read_line(std::string &line, bool &overflow, double &arrived)
{
    line.clear();
    overflow = false;
    for (;;) {
        int b = sim_read_byte(-1);
        if (b == sim_off)
            return false;
        if (line.empty() && !overflow)
            arrived = sim_arrival_time();
        if (b == '\r')
            return true;
        if (line.size() < line_room)
            line += static_cast<char>(b);
        else
            overflow = true;
    }
}

} // namespace

loader_settings loader_opts = {
    .no_loader = 0,
    .fw_status = nullptr,
    .fw_hangup = 0,
    .fw_stall = 0,
    .save_firmware = nullptr,
    .fw_delay = nullptr,
    .prompt_noise = 0,
    .refuse_sync = 0,
    .sync_delay = 0,
    .identifier_delay = 0,
    .refuse_identifier = 0,
};

const sim_option loader_option_table[] = {
    {"--no-loader", nullptr, "no loader prompt 0x05 at power-on: the banner comes at once",
     &loader_opts.no_loader, nullptr},
    {"--fw-status", "N=S,...",
     "answer record line N (resends count) with byte S (0x12, 0x17, ...) or none (no answer)",
     nullptr, &loader_opts.fw_status},
    {"--fw-hangup", "N", "hang up the line when the Nth record line comes in", &loader_opts.fw_hangup,
     nullptr},
    {"--fw-stall", "N", "stop taking bytes before the Nth record line (resends count): the host's write times out",
     &loader_opts.fw_stall, nullptr},
    {"--fw-delay", "N=MS,...",
     "hold the answer to record line N (resends count) back MS milliseconds; what the host sends meanwhile waits",
     nullptr, &loader_opts.fw_delay},
    {"--prompt-noise", "N", "send N noise bytes (1 to 3) in place of the loader prompt 0x05",
     &loader_opts.prompt_noise, nullptr},
    {"--refuse-sync", nullptr, "answer the host's sync 0x16 with NAK 0x15, and nothing more",
     &loader_opts.refuse_sync, nullptr},
    {"--sync-delay", "MS", "hold the answer to the host's sync 0x16 back MS milliseconds", &loader_opts.sync_delay,
     nullptr},
    {"--identifier-delay", "MS", "hold the answer to the host's identifier back MS milliseconds",
     &loader_opts.identifier_delay, nullptr},
    {"--refuse-identifier", nullptr, "answer even a right identifier with NAK 0x15", &loader_opts.refuse_identifier,
     nullptr},
    {"--save-firmware", "FILE", "write each record line the loader accepted to FILE, one per line",
     nullptr, &loader_opts.save_firmware},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

bool loader_setup()
{
    if (loader_opts.prompt_noise < 0 || loader_opts.prompt_noise > 3) {
        std::fprintf(stderr, "diriduzede-sim: --prompt-noise: %ld is not 1, 2 or 3\n", loader_opts.prompt_noise);
        return false;
    }
    if (loader_opts.sync_delay > 60000 || loader_opts.identifier_delay > 60000) {
        std::fprintf(stderr, "diriduzede-sim: --sync-delay, --identifier-delay: over 60000 ms\n");
        return false;
    }
    if (loader_opts.fw_status != nullptr && !parse_schedule("--fw-status", loader_opts.fw_status, true, 255, schedule))
        return false;
    return loader_opts.fw_delay == nullptr || parse_schedule("--fw-delay", loader_opts.fw_delay, false, 60000, delays);
}

namespace {

// The sync byte's and the identifier's answers; false when the loader goes
// no further.
bool greet_host()
{
    unsigned char a = ack;
    if (loader_opts.refuse_sync) {
        unsigned char b = nak;
        sim_write(&b, 1, "sync refused, as asked");
        return false;
    }
    if (loader_opts.sync_delay > 0) {
        sim_log("sync: answer held back %ld ms, as asked", loader_opts.sync_delay);
        if (!sim_pause(static_cast<int>(loader_opts.sync_delay), "holding the sync's answer back"))
            return false;
    }
    if (sim_write(&a, 1, "sync acknowledged") == sim_off)
        return false;

    char ident[sizeof identifier - 1];
    int n = sim_read(ident, sizeof ident, 5000, 1000);
    if (n == sim_off)
        return false;
    sim_log_bytes("received identifier", ident, n);
    if (n != static_cast<int>(sizeof ident) || std::memcmp(ident, identifier, sizeof ident) != 0 ||
        loader_opts.refuse_identifier) {
        unsigned char b = nak;
        sim_write(&b, 1, loader_opts.refuse_identifier ? "identifier refused, as asked" : "identifier refused");
        return false;
    }
    // The stall comes before the answer that lets the host send its line.
    if (loader_opts.fw_stall == 1)
        sim_stall();
    if (loader_opts.identifier_delay > 0) {
        sim_log("identifier: answer held back %ld ms, as asked", loader_opts.identifier_delay);
        if (!sim_pause(static_cast<int>(loader_opts.identifier_delay), "holding the identifier's answer back"))
            return false;
    }
    return sim_write(&a, 1, "identifier acknowledged") != sim_off;
}

void open_save_file()
{
    if (loader_opts.save_firmware == nullptr)
        return;
    if (save_file != nullptr)
        std::fclose(save_file);
    save_file = std::fopen(loader_opts.save_firmware, "w");
    if (save_file == nullptr)
        sim_log("cannot write %s: %s", loader_opts.save_firmware, std::strerror(errno));
}

// For the record phase's time: from the first line's coming in to the last
// status byte's going out, and the bytes that crossed meanwhile.
struct record_phase {
    double first_arrived, last_sent;
    long crossed, answered;
};

enum line_outcome { line_answered, line_unanswered, line_host_gone, line_hung_up };

// The answer to the count-th record line: scheduled, or the loader's own.
unsigned char status_of(const std::string &line, bool overflow, int scheduled)
{
    if (scheduled >= 0)
        return static_cast<unsigned char>(scheduled);
    return overflow ? buffer_full : loader_check_line(line);
}

// One record line received: its answer, as scheduled and in its time.
int answer_line(long count, const std::string &line, bool overflow, record_phase &phase)
{
    phase.crossed += static_cast<long>(line.size()) + 1;
    sim_log_bytes("received record line", line.data(), static_cast<int>(line.size()));
    if (count == loader_opts.fw_hangup) {
        sim_log("record line %ld: hang-up", count);
        sim_hangup();
        return line_hung_up;
    }
    int scheduled = scheduled_status(count);
    if (count + 1 == loader_opts.fw_stall)
        sim_stall();
    if (scheduled == -1) {
        sim_log("record line %ld: no answer, as scheduled", count);
        return line_unanswered;
    }
    unsigned char b = status_of(line, overflow, scheduled);
    char what[64];
    std::snprintf(what, sizeof what, "status of record line %ld%s", count, scheduled >= 0 ? " (scheduled)" : "");
    // Saved before the answer, so whoever has the ACK finds the line saved.
    if (b == ack)
        save_line(line);
    if (int ms = scheduled_delay(count); ms > 0) {
        // A device that stalls: the host's next bytes wait in the line.
        sim_log("record line %ld: answer held back %d ms, as scheduled", count, ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    if (sim_write(&b, 1, what) == sim_off) {
        sim_log("record line %ld: no answer sent, the host has closed the port", count);
        return line_host_gone;
    }
    // One line a status, for whoever checks what the device said last.
    sim_log("record line %ld: answered 0x%02x", count, b);
    phase.crossed++;
    phase.answered++;
    phase.last_sent = sim_sent_time();
    return line_answered;
}

// Every record line until the device goes off, the host goes or the line
// hangs up.
void take_records()
{
    std::string line;
    bool overflow = false;
    double arrived = 0;
    record_phase phase{};
    for (long count = 1; read_line(line, overflow, arrived); count++) {
        if (count == 1)
            phase.first_arrived = arrived;
        int outcome = answer_line(count, line, overflow, phase);
        if (outcome == line_hung_up)
            return;
        if (outcome == line_host_gone)
            break;
    }
    if (phase.answered > 0)
        sim_log("record lines: %ld answered, %ld bytes crossed, %.6f s from the first line's coming in"
                " to the last status byte",
                phase.answered, phase.crossed, phase.last_sent - phase.first_arrived);
}

} // namespace

void loader_mode()
{
    if (!greet_host())
        return;
    open_save_file();
    take_records();
}
