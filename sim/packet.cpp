// The device's packet mode of a download: frames checked by their crc and
// answered ACK or NAK, the "conf", "rules" and "-cestfini-" command packets
// decoded, the images gathered, reported in the log and saved on request.

#include "sim.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// The K options count packets from 1, so their default of 0 never matches a packet. garbage_byte
// 0x3f is the "?" named in the help.
packet_settings packet_opts = {
    .save_dir = nullptr,
    .nak = 0,
    .nak_times = 1,
    .no_reply = 0,
    .garbage = 0,
    .garbage_byte = 0x3f,
    .hangup = 0,
};

const sim_option packet_option_table[] = {
    {"--save-dir", "DIR", "save the images received as DIR/conf.bin and DIR/rules.bin", nullptr,
     &packet_opts.save_dir},
    {"--nak", "K", "answer NAK to packet K of the download (from 1; resends keep the number)",
     &packet_opts.nak, nullptr},
    {"--nak-times", "N", "how many times --nak refuses its packet before the ACK (1)",
     &packet_opts.nak_times, nullptr},
    {"--no-reply", "K", "answer nothing to packet K", &packet_opts.no_reply, nullptr},
    {"--garbage", "K", "answer packet K with --garbage-byte instead of ACK", &packet_opts.garbage,
     nullptr},
    {"--garbage-byte", "B", "the reply of --garbage, a decimal byte value (63, \"?\")",
     &packet_opts.garbage_byte, nullptr},
    {"--hangup-packet", "K", "close the line once packet K has come", &packet_opts.hangup, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

namespace {

constexpr unsigned char ack = 0x06;
constexpr unsigned char nak = 0x15;
// Bounds a frame's length field; pkt is exactly this size.
constexpr int max_pkt = 1024;      // longer lengths are line noise
// The time limit used by both reads of a frame's body in read_frame.
constexpr int gap_ms = 1000;       // the rest of a frame once its length came
// 2 length bytes, a 12-byte name, a 5-byte size text and 2 crc bytes.
constexpr int cmd_pkt_size = 21;
// The size of the image buffer; a command announcing more is refused.
constexpr int image_max = 4096;
// Its fields run up to the digi path entries at 56..119, so a configuration shorter than this
// shows no fields.
constexpr int conf_size = 120;
// The stride of a rule record; report_rules uses the same 28 as a literal.
constexpr int rule_size = 28;

uint16_t crc_table[256];

// Builds a CRC-16 table for the polynomial 0x1021, most significant bit first, indexed by the byte
// shifted out at the top. It is rebuilt on each packet_begin.
void make_crc_table()
{
    for (int i = 0; i < 256; i++) {
        uint16_t reg = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; bit++)
            reg = static_cast<uint16_t>((reg & 0x8000) ? (reg << 1) ^ 0x1021 : reg << 1);
        crc_table[i] = reg;
    }
}

// The augmented run over a whole frame, its crc included: 0 when intact.
uint16_t crc_run(const unsigned char *p, int n)
{
    // Starts at 0xFFFF. Each byte enters at the bottom while the byte leaving the top goes through
    // the table, so running over the data and then its two crc bytes ends at 0.
    uint16_t reg = 0xFFFF;
    for (int i = 0; i < n; i++)
        reg = static_cast<uint16_t>(crc_table[reg >> 8] ^ (static_cast<uint16_t>(reg << 8) | p[i]));
    return reg;
}

// The report goes to the event log, one line per log event.
struct report_buf {
    char *text = nullptr;
    size_t size = 0;
    FILE *out = nullptr;
};

FILE *report_begin(report_buf &r)
{
    // open_memstream grows its own buffer. It is null on failure, and the callers then skip the
    // report but still log its heading.
    r.out = open_memstream(&r.text, &r.size);
    return r.out;
}

void report_end(report_buf &r)
{
    if (r.out == nullptr)
        return;
    // fclose finishes the stream and makes text and size final; the buffer lasts until the free
    // below.
    std::fclose(r.out);
    char *line = r.text;
    // Logs each line on its own with a two-space indent. A final line without a newline is logged
    // too, and a trailing newline leaves an empty rest that ends the loop.
    while (line != nullptr && *line != '\0') {
        char *end = std::strchr(line, '\n');
        if (end != nullptr)
            *end = '\0';
        sim_log("  %s", line);
        line = end != nullptr ? end + 1 : nullptr;
    }
    std::free(r.text);
    // The reset makes a second report_end on the same buffer do nothing.
    r = report_buf{};
}

// The image's 16- and 32-bit fields are little-endian.
uint16_t get16(const unsigned char *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// Reinterprets the 32 bits as a float through memcpy, then widens it to double for printf.
double getf(const unsigned char *p)
{
    uint32_t u = get32(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
// Any nonzero 16-bit word reads as Yes.
const char *yes_no(const unsigned char *p) { return get16(p) ? "Yes" : "No"; }

void report_hex(FILE *out, const unsigned char *p, int n)
{
    // Sixteen bytes a row, with the offset in front; 20 bytes print as a row of 16 and a row of 4.
    for (int i = 0; i < n; i += 16) {
        std::fprintf(out, "  %04x:", i);
        for (int j = i; j < i + 16 && j < n; j++)
            std::fprintf(out, " %02x", p[j]);
        std::fputc('\n', out);
    }
}

// The image under the labels of dconfigure.
void report_conf(FILE *out, const unsigned char *img)
{
    // The call's 8 bytes at offset 20 need not end in a zero, hence the ninth byte.
    char call[9];
    std::memcpy(call, img + 20, 8);
    call[8] = '\0';
    int path = 0;
    // Up to 8 path entries of 8 bytes each from offset 56. The count stops at the first entry
    // whose first byte is 0.
    while (path < 8 && img[56 + 8 * path] != 0)
        path++;
    uint16_t action = get16(img + 52);
    // Field offsets: the rates at 0, 4 and 8, latitude 12, longitude 16, SSID 28, WIDE max 30,
    // WIDE total 32, relay 34, NSR 36 and dupe window 40. %*s with width 6 right-aligns the call.
    std::fprintf(out,
                 "Configuration:\nStation Call\t%*s\tSSID 0x%02x\nBase Lat %10.6f\tLon %11.5f\n"
                 "Host  baud\t%lu\nDSTAR baud\t%lu\nTNC   baud\t%lu\n"
                 "WIDE Max %u\tWIDE Total %u\tDupe Window %u sec.\nNSR: %sabled\tRelay: %sabled\n",
                 6, call, get16(img + 28), getf(img + 12), getf(img + 16),
                 static_cast<unsigned long>(get32(img)), static_cast<unsigned long>(get32(img + 4)),
                 static_cast<unsigned long>(get32(img + 8)), get16(img + 30), get16(img + 32),
                 get16(img + 40), get16(img + 36) ? "En" : "Dis", get16(img + 34) ? "En" : "Dis");
    std::fprintf(out, "Digi Path[%d]: ", path);
    for (int i = 0; i < path; i++)
        std::fprintf(out, "%.*s%s", 8, reinterpret_cast<const char *>(img + 56 + 8 * i),
                     i + 1 < path ? "," : "");
    std::fprintf(out,
                 "\nLog Port: %s\nFix Valid: %s\tPass packets without valid position: %s\n"
                 "Halt On Error: %s\tDrop Mangled Packet: %s\nRule count %u\tImplicit Rule Action: %s\n",
                 yes_no(img + 42), yes_no(img + 48), yes_no(img + 50), yes_no(img + 44),
                 yes_no(img + 46), get16(img + 54),
                 action == 0x64 ? "Drop" : action == 0x70 ? "Pass" : "?");
    std::fprintf(out, "Link on DSTAR: %u\n", get16(img + 38));
}

const char *kind_name(int kind)
{
    static const char *const names[] = {"destin", "source", "circle", "compass", "rectangle", "sector"};
    // Kinds 0x25..0x2A map in order onto the names, so 0x27 gives "circle"; anything else gives
    // "?".
    return kind >= 0x25 && kind <= 0x2A ? names[kind - 0x25] : "?";
}

// One record as a drules row.
void report_rule(FILE *out, const unsigned char *rec)
{
    static const char *const compass[9] = {"Error", "N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    // Zeroed, so the columns a kind does not fill print empty.
    char t[4][40] = {};
    int kind = rec[24];
    int action = rec[25];
    switch (kind) {
    case 0x25:
    case 0x26: {
        char call[7];
        std::memcpy(call, rec, 6);
        call[6] = '\0';
        // The modifier bits are tested in the order 0x20, 0x10, 0x40, and the first one set wins.
        // 0x20 shows only "*", 0x10 the call then "*", and 0x40 the call, "-" and the byte at
        // offset 6.
        if (action & 0x20)
            std::snprintf(t[0], sizeof t[0], "*");
        else if (action & 0x10)
            std::snprintf(t[0], sizeof t[0], "%-*s*", 6, call);
        else if (action & 0x40)
            std::snprintf(t[0], sizeof t[0], "%-*s-%d", 6, call, rec[6]);
        else
            std::snprintf(t[0], sizeof t[0], "%-*s", 6, call);
        break;
    }
    case 0x27:
        // The floats in a record sit 6 bytes apart: offsets 0, 6, 12 and 18.
        std::snprintf(t[0], sizeof t[0], "%-.3f mi R,", getf(rec));
        std::snprintf(t[1], sizeof t[1], "%-10.6f D Lat,", getf(rec + 6));
        std::snprintf(t[2], sizeof t[2], "%-11.5f D Lon", getf(rec + 12));
        break;
    case 0x28:
        // A direction byte outside 1..8 shows as "Error".
        std::snprintf(t[0], sizeof t[0], "%-2s Dir,", compass[rec[0] >= 1 && rec[0] <= 8 ? rec[0] : 0]);
        std::snprintf(t[1], sizeof t[1], "%-10.6f D Lat,", getf(rec + 6));
        std::snprintf(t[2], sizeof t[2], "%-11.5f D Lon", getf(rec + 12));
        break;
    case 0x29:
        std::snprintf(t[0], sizeof t[0], "%-10.6f D Lat1,", getf(rec));
        std::snprintf(t[1], sizeof t[1], "%-11.5f D Lon1,", getf(rec + 6));
        std::snprintf(t[2], sizeof t[2], "%-10.6f D Lat2,", getf(rec + 12));
        std::snprintf(t[3], sizeof t[3], "%-11.5f D Lon2", getf(rec + 18));
        break;
    case 0x2A:
        std::snprintf(t[0], sizeof t[0], "%-.3f D Ang1,", getf(rec));
        std::snprintf(t[1], sizeof t[1], "%-.3f D Ang2,", getf(rec + 6));
        std::snprintf(t[2], sizeof t[2], "%-.3f In R,", getf(rec + 12));
        std::snprintf(t[3], sizeof t[3], "%-.3f Out R", getf(rec + 18));
        break;
    default:
        break;
    }
    // The low nibble picks the action, 8 for Pass and 4 for Drop; the high nibble is printed in
    // hex as the Mods column.
    int code = action & 0x0F;
    std::fprintf(out, "%-6s %-9s %02x   %s %s %s %s\n", code == 8 ? "Pass" : code == 4 ? "Drop" : "?",
                 kind_name(kind), action & 0xF0, t[0], t[1], t[2], t[3]);
}

void report_rules(FILE *out, const unsigned char *recs, int count)
{
    std::fprintf(out, "Rules: %d records\n%-6s %-9s %-s Arguments\n", count, "Action", "Command", "Mods");
    for (int i = 0; i < count; i++) {
        report_rule(out, recs + 28 * i);
        // Each record's line number is the 16-bit word at offset 26.
        std::fprintf(out, "  line %u\n", get16(recs + 28 * i + 26));
        report_hex(out, recs + 28 * i, 28);
    }
}


void save_image(const char *file, const unsigned char *bytes, int n)
{
    if (packet_opts.save_dir == nullptr)
        return;
    // The result of mkdir is not checked. An existing directory is fine, and any other failure
    // shows up at fopen.
    mkdir(packet_opts.save_dir, 0777);
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%s", packet_opts.save_dir, file);
    FILE *f = std::fopen(path, "wb");
    // A failed open or a short write is only logged; the download goes on either way.
    if (f == nullptr || std::fwrite(bytes, 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) {
        sim_log("cannot save %s: %s", path, std::strerror(errno));
        if (f != nullptr)
            std::fclose(f);
        return;
    }
    std::fclose(f);
    sim_log("saved %s (%d bytes)", path, n);
}

// What the device gathers.
enum image_kind { image_none, image_conf, image_rules };
// Shared by take_command, take_data and image_complete. packet_begin resets it, and a command
// packet sets it.
image_kind gathering;
int expected;   // bytes announced by the command packet
int received;
unsigned char image[image_max];
// Reported by the finish packet as received or MISSING.
bool conf_done, rules_done;

// Runs once received reaches expected. It logs and saves the image, then sets gathering back so
// the next packet must be a command.
void image_complete()
{
    report_buf r;
    FILE *out = report_begin(r);
    if (gathering == image_conf) {
        sim_log("configuration image received (%d bytes):", received);
        if (out != nullptr) {
            // Named fields appear only for exactly 120 bytes; the hex dump always appears.
            if (received == conf_size)
                report_conf(out, image);
            else
                std::fprintf(out, "(not %d bytes: no fields shown)\n", conf_size);
            report_hex(out, image, received);
        }
        report_end(r);
        save_image("conf.bin", image, received);
        conf_done = true;
    } else {
        sim_log("rule records received (%d bytes):", received);
        if (out != nullptr) {
            if (received % rule_size != 0)
                std::fprintf(out, "(not a whole number of %d-byte records)\n", rule_size);
            // Only whole records are shown: 60 bytes give 2 records, and the last 4 bytes are not
            // reported, though save_image still writes all 60.
            report_rules(out, image, received / rule_size);
        }
        report_end(r);
        save_image("rules.bin", image, received);
        rules_done = true;
    }
    gathering = image_none;
}

// A command packet: the name, zero padded in 12 bytes, and the size text,
// decimal digits without leading zeros, zero padded in 5. Returns false for
// anything else.
bool take_command(const unsigned char *pkt, int len)
{
    // The name starts at pkt + 2, after the length field.
    if (len != cmd_pkt_size) {
        sim_log("a %d-byte packet where a command packet (21 bytes) belongs", len);
        return false;
    }
    char name[13] = {};
    std::memcpy(name, pkt + 2, 12);
    size_t name_len = std::strlen(name);
    // The name ends at its first zero byte, and every byte after it must be zero too, so "conf", a
    // zero, then "x" is refused.
    for (size_t i = name_len; i < 12; i++)
        if (pkt[2 + i] != 0) {
            sim_log("command packet: bytes after the name are not zero");
            return false;
        }
    char size_text[6] = {};
    std::memcpy(size_text, pkt + 14, 5);
    size_t size_len = std::strlen(size_text);
    for (size_t i = size_len; i < 5; i++)
        if (pkt[14 + i] != 0) {
            sim_log("command packet: bytes after the size text are not zero");
            return false;
        }
    // The size text must be non-empty digits with no leading zero unless it is just "0": "0" and
    // "120" pass, while "007" and "" give -1.
    bool digits = size_len > 0 && (size_len == 1 || size_text[0] != '0');
    for (size_t i = 0; i < size_len; i++)
        digits = digits && size_text[i] >= '0' && size_text[i] <= '9';
    // Five digits at most, so atoi cannot overflow. Sizes up to 99999 are refused later by the
    // image_max check.
    int size = digits ? std::atoi(size_text) : -1;

    if (std::strcmp(name, "-cestfini-") == 0) {
        // The finish packet must carry an empty size text.
        if (size_len != 0) {
            sim_log("finish packet with a size text \"%s\"", size_text);
            return false;
        }
        sim_log("command \"-cestfini-\": download finished; configuration %s, rules %s",
                conf_done ? "received" : "MISSING", rules_done ? "received" : "MISSING");
        return true;
    }
    image_kind kind = std::strcmp(name, "conf") == 0 ? image_conf
                      : std::strcmp(name, "rules") == 0 ? image_rules
                                                        : image_none;
    if (kind == image_none) {
        sim_log("unknown command packet \"%s\"", name);
        return false;
    }
    // Catches both the -1 of a bad text and a size above 4096.
    if (size < 0 || size > image_max) {
        sim_log("command \"%s\" with a bad size text \"%s\"", name, size_text);
        return false;
    }
    // A configuration of another size is still gathered; only a note is logged.
    if (kind == image_conf && size != conf_size)
        sim_log("note: a configuration of %d bytes, not %d", size, conf_size);
    sim_log("command \"%s\", size %d", name, size);
    gathering = kind;
    expected = size;
    received = 0;
    // A zero size completes at once, with no data packets.
    if (size == 0)
        image_complete();
    return true;
}

bool take_data(const unsigned char *pkt, int len)
{
    // The frame minus the 2 length bytes and 2 crc bytes. read_frame lets only frames of 5 or more
    // bytes through, so n is at least 1.
    int n = len - 4;
    if (gathering == image_none) {
        sim_log("a data packet where a command packet belongs");
        return false;
    }
    // An overrun is refused whole: nothing is copied and received stays the same, so a resend
    // starts from the same place.
    if (received + n > expected) {
        sim_log("data packet of %d bytes: more than the %d announced (%d so far)", n, expected, received);
        return false;
    }
    std::memcpy(image + received, pkt + 2, static_cast<size_t>(n));
    received += n;
    sim_log("data packet, %d bytes (%d of %d)", n, received, expected);
    if (received == expected)
        image_complete();
    return true;
}

} // namespace

// Runs on each entry to packet mode. expected and received are set by the next command packet.
void packet_begin()
{
    make_crc_table();
    gathering = image_none;
    conf_done = rules_done = false;
}

bool packet_intact(const unsigned char *frame, int len) { return crc_run(frame, len) == 0; }

bool packet_take(const unsigned char *frame, int len)
{
    // Whether a packet is read as a command or as data depends only on gathering.
    return gathering == image_none ? take_command(frame, len) : take_data(frame, len);
}

namespace {

// One download as the device sees it.
struct download_run {
    // Only an ACK advances number, so NAKs, silence and garbage replies leave the same number for
    // the resend.
    long number = 1; // of the packet now expected; a resend keeps it
    long naks_sent = 0;
    bool finished = false;
    // For the download's time: from the first packet's coming in to the last
    // ACK's going out, and the bytes of whole packets and their answers.
    double first_arrived = -1;
    // Each whole frame adds its length plus 1 for its one-byte answer.
    long crossed = 0;
};

// What became of a frame, or of the answer to it.
enum frame_step { frame_whole, frame_done, frame_off };

frame_step send_nak()
{
    // Any failure other than sim_off still counts as an answer given.
    return sim_write(&nak, 1, "NAK") == sim_off ? frame_off : frame_done;
}

// Reads one frame into pkt, its length in *len; what is no whole frame is
// dropped (and NAKed where the host waits for an answer).
frame_step read_frame(download_run *run, unsigned char *pkt, int *len)
{
    // The first two bytes are the big-endian length of the whole frame, counting the length field
    // and the crc.
    int n = sim_read(pkt, 2, -1, gap_ms);
    if (n == sim_off)
        return frame_off;
    // Recorded once, at the first complete length field of the run.
    if (run->first_arrived < 0 && n == 2)
        run->first_arrived = sim_arrival_time();
    if (n < 2) {
        sim_log_bytes("half a length field, dropped", pkt, n);
        return frame_done;
    }
    *len = pkt[0] << 8 | pkt[1];
    // After the finish packet, only the length field is read and no answer is sent.
    if (run->finished) {
        sim_log("received after the finish packet, ignored");
        return sim_pause(100, "finished") ? frame_done : frame_off;
    }
    // Five is the smallest frame: the length field, one data byte and the crc. Anything above
    // max_pkt could not fit in pkt.
    if (*len < 5 || *len > max_pkt) {
        sim_log("packet %ld: length %d is no frame; input dropped, NAK", run->number, *len);
        if (!sim_pause(100, "dropping a bad frame"))
            return frame_off;
        return send_nak();
    }
    n = sim_read(pkt + 2, *len - 2, gap_ms, gap_ms);
    if (n == sim_off)
        return frame_off;
    // Logs the length field and the bytes that did come, then answers NAK.
    if (n < *len - 2) {
        sim_log_bytes("a short frame, NAK", pkt, n + 2);
        return send_nak();
    }
    char what[64];
    std::snprintf(what, sizeof what, "packet %ld", run->number);
    sim_log_bytes(what, pkt, *len);
    run->crossed += *len + 1; // and its answer, if any
    return frame_whole;
}

// The faults the options ask for on this packet, and the CRC error: the
// answer is given here, or frame_whole when the packet is to be taken.
frame_step fault_answer(download_run *run, const unsigned char *pkt, int len)
{
    // The order matters. --hangup-packet and --no-reply act before the crc check, so they fire
    // even on a damaged frame, while --nak and --garbage act only on an intact one. Because number
    // does not advance, every resend of packet K meets the same fault again.
    if (run->number == packet_opts.hangup) {
        sim_hangup();
        return frame_off;
    }
    if (run->number == packet_opts.no_reply) {
        sim_log("packet %ld: no reply (--no-reply)", run->number);
        return frame_done;
    }
    if (!packet_intact(pkt, len)) {
        sim_log("packet %ld: crc error, NAK", run->number);
        return send_nak();
    }
    // naks_sent counts for the whole run. With --nak 3 --nak-times 2, packet 3 is refused twice
    // and then taken on its third sending.
    if (run->number == packet_opts.nak && run->naks_sent < packet_opts.nak_times) {
        run->naks_sent++;
        sim_log("packet %ld: NAK %ld of %ld (--nak)", run->number, run->naks_sent, packet_opts.nak_times);
        return send_nak();
    }
    // Returns frame_done without an ACK, so number stays and each resend of K gets the garbage
    // byte too.
    if (run->number == packet_opts.garbage) {
        unsigned char b = static_cast<unsigned char>(packet_opts.garbage_byte);
        return sim_write(&b, 1, "garbage reply (--garbage)") == sim_off ? frame_off : frame_done;
    }
    return frame_whole;
}

// Takes the packet: ACK and on to the next, or NAK.
frame_step take_answer(download_run *run, const unsigned char *pkt, int len)
{
    // Read before packet_take, which changes gathering when it takes a command.
    bool is_command = gathering == image_none;
    if (!packet_take(pkt, len))
        return send_nak();
    // The 11 bytes compared include the name's terminating zero, so only the exact name
    // "-cestfini-" sets finished.
    if (is_command && std::memcmp(pkt + 2, "-cestfini-", 11) == 0)
        run->finished = true;
    if (sim_write(&ack, 1, "ACK") == sim_off)
        return frame_off;
    if (run->finished)
        sim_log("download: %ld packets, %ld bytes crossed, %.6f s from the first packet's coming in"
                " to the last ACK",
                run->number, run->crossed, sim_sent_time() - run->first_arrived);
    run->number++;
    return frame_done;
}

} // namespace

void packet_mode()
{
    packet_begin();
    download_run run;
    unsigned char pkt[max_pkt];
    for (;;) {
        int len = 0;
        // Each pass handles one frame through read, faults and take, stopping at the first step
        // that is not frame_whole. frame_done goes on to the next frame, and frame_off leaves
        // packet mode.
        frame_step step = read_frame(&run, pkt, &len);
        if (step == frame_whole)
            step = fault_answer(&run, pkt, len);
        if (step == frame_whole)
            step = take_answer(&run, pkt, len);
        if (step == frame_off)
            return;
    }
}
