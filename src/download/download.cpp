/*
 * Sends the configuration image and the rule table to the connected device. cmd_download checks
 * the connection and asks the operator before sending defaults when the configuration or rules
 * file was not processed. It then writes the download text command and runs dwn_download. That
 * function sends a command packet, then the image as data packets, then a rules command packet,
 * then the rule records, and finally a finish packet, stopping at the first failed step. Whatever
 * the result, cmd_download closes the port and marks the program disconnected.
 */
#include "download/download.h"

#include "download/packet.h"
#include "ground/console.h"
#include "ground/interrupt.h"
#include "ground/state.h"
#include "image/conf_image.h"
#include "link/port.h"
#include "rules/rule_table.h"

#include <cstdio>
#include <cstring>

const char dwn_conf_name[] = "conf";
const char dwn_rules_name[] = "rules";
const char dwn_finish_name[] = "-cestfini-";

// The finish name with its terminating zero is 11 bytes, so it fits the 12-byte name field.
static_assert(sizeof dwn_finish_name <= dwn_cmd_name_size);
// The rules size is written as decimal text into the five-byte size field, so the largest possible
// table must stay below 100000 bytes.
static_assert(rule_max * sizeof(rule_rec) <= 99999, "the size text holds five digits");

// Byte layout of the 21-byte packet: 0-1 for the length, 2-13 the name, 14-18 the size text, and
// 19-20 the crc. Name and size are copied without terminators, and the memset's zeros end them.
void dwn_build_cmd(unsigned char *pkt, const char *name, const char *size_text)
{
    std::memset(pkt, 0, dwn_cmd_pkt_size);
    std::memcpy(pkt + 2, name, std::strlen(name));
    if (size_text != nullptr)
        std::memcpy(pkt + 2 + dwn_cmd_name_size, size_text, std::strlen(size_text));
}

int dwn_download()
{
    unsigned char work[dwn_work_size];
    char size_text[dwn_cmd_size_size + 1];

    // Whatever the device still echoes of its console is not a reply.
    read_port(port_name, work, dwn_work_size, dwn_drain_timeout);

    // The image's byte count as decimal text; a 200-byte image would be announced as "200".
    std::snprintf(size_text, sizeof size_text, "%u", static_cast<unsigned>(sizeof conf_image));
    dwn_build_cmd(work, dwn_conf_name, size_text);
    int r = dwn_write_pkt(work, dwn_cmd_pkt_size);
    if (r == pkt_interrupted)
        return dwn_interrupted;
    if (r != dwn_cmd_pkt_size) {
        print_msg("\a\aError: writing Configuration command failed: %d\n", r);
        dwn_hint_packet(r);
        return dwn_conf_cmd_failed;
    }
    r = dwn_write_file(&conf_image, sizeof conf_image);
    if (r == file_interrupted)
        return dwn_interrupted;
    if (r != static_cast<int>(sizeof conf_image)) {
        print_msg("\a\aError: writing Configuration file failed: %d\n", r);
        dwn_hint_data(r);
        return dwn_conf_data_failed;
    }
    print_msg("Downloading Configuration succeeded\n");

    unsigned count = conf_image.rule_count;
    // Only the rules reader sets the count, never above the table; should it
    // ever be, no byte beyond the table is sent.
    if (count > rule_max) {
        print_msg("\a\aInternal Error: rule count %u above the table size\n", count);
        return dwn_rules_cmd_failed;
    }
    // The rules size is the count times the record size, so three rules announce three records'
    // bytes.
    int n = static_cast<int>(count * sizeof(rule_rec));
    std::snprintf(size_text, sizeof size_text, "%d", n);
    dwn_build_cmd(work, dwn_rules_name, size_text);
    r = dwn_write_pkt(work, dwn_cmd_pkt_size);
    if (r == pkt_interrupted)
        return dwn_interrupted;
    if (r != dwn_cmd_pkt_size) {
        print_msg("\a\aError: writing Rules command failed: %d\n", r);
        dwn_hint_packet(r);
        return dwn_rules_cmd_failed;
    }
    // With no rules, the command still announces size "0" and no data follows, because
    // dwn_write_file refuses a length below 1.
    if (count > 0) {
        r = dwn_write_file(rule_table, n);
        if (r == file_interrupted)
            return dwn_interrupted;
        if (r != n) {
            print_msg("\a\aError: writing Rules file failed: %d\n", r);
            dwn_hint_data(r);
            return dwn_rules_data_failed;
        }
    }
    print_msg("Downloading Rules succeeded\n");

    // The finish packet carries no size text, so its size field stays zero bytes.
    dwn_build_cmd(work, dwn_finish_name, nullptr);
    r = dwn_write_pkt(work, dwn_cmd_pkt_size);
    if (r == pkt_interrupted)
        return dwn_interrupted;
    if (r != dwn_cmd_pkt_size) {
        print_msg("\a\aError: error writing finish pkt: %d\n", r);
        dwn_hint_packet(r);
        return dwn_finish_failed;
    }
    return dwn_ok;
}

namespace {

// Reads an answer of at most 255 characters into cmd_line; true for yes.
// A longer answer is read to its end and refused, so no part of it reaches
// the prompt as a command.
bool dwn_ask(const char *question)
{
    print_msg("%s", question);
    int got = console_answer(cmd_line, cmd_line_size, "yes");
    if (got == console_interrupted) {
        report_interrupt("interrupted at a question of download: nothing was sent to the Diriduzede");
        print_msg("\a\aDownload Aborted!\n");
        return false;
    }
    if (got == console_end) {
        console_puts("\n");
        print_msg("\a\aDownload Aborted!\n");
        return false;
    }
    // A refused answer (too long, a NUL byte) is no yes, whatever it begins with.
    console_answer_refused(got, cmd_line_size);
    if (got != console_line || (cmd_line[0] != 'y' && cmd_line[0] != 'Y')) {
        print_msg("\a\aDownload Aborted!\n");
        return false;
    }
    return true;
}

} // namespace

handler_result cmd_download()
{
    if (connected != 1) {
        print_msg("\a\aError: not Connected!\n");
        return handler_failed;
    }
    // Taken before the questions, so the reset below follows the operator's answer about this same
    // state.
    const bool use_defaults = !conf_processed;
    if (use_defaults &&
        !dwn_ask("\a\aWarning: Configuration file has not yet been processed!\n"
                 "Do you want to use the Default Configuration? (yes|no) [no]: "))
        return handler_failed;
    if (!rules_processed &&
        !dwn_ask("\n\a\aWarning: Rules file has not yet been processed!\n"
                 "Do you  want to use the Implicit Rule only without specific rules?\n"
                 "(yes|no) [no]: "))
        return handler_failed;

    console_device_begin();
    static const char command[] = "download\r\n";
    // sizeof - 1 leaves out the string's terminator, so the 10 bytes "download\r\n" are written.
    if (write_port(port_name, command, sizeof command - 1) < 0) {
        print_msg("\a\aError: wrote Download command, got error on port %s\n", port_name);
        return handler_failed;
    }
    // The operator agreed to the defaults: what a failed reading left in the
    // image is not sent under their name.
    if (use_defaults)
        conf_reset_keep_rules();
    int r = dwn_download();
    if (r == dwn_interrupted)
        report_interrupt("interrupted during the download: the Diriduzede may hold part of it; "
                         "power cycle it and download again");
    if (r != dwn_ok) {
        print_msg("\a\aError: Download failed: %d\n", r);
        hint_result(r, dwn_meanings_download.rows, dwn_meanings_download.count);
    }
    // Every path that wrote the download command ends here. The port is closed and connected
    // cleared whether or not it succeeded, so another download needs a new connection.
    print_msg("\a\aPlease Power OFF the Diriduzede and power it back on to RESET it.\n");
    close_port();
    connected = 0;
    print_msg("Disconnected\n");
    return r == dwn_ok ? handler_done : handler_failed;
}
