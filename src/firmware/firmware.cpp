#include "firmware/firmware.h"

#include "firmware/inhex.h"
#include "firmware/inhex_check.h"
#include "ground/console.h"
#include "ground/hints.h"
#include "ground/interrupt.h"
#include "ground/lines.h"
#include "ground/shown.h"
#include "ground/state.h"
#include "link/connect.h"
#include "link/port.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

char fw_file_name[256];

namespace {

constexpr int fw_rate = 19200;
constexpr int fw_max_errors = 10;
constexpr int fw_warn_minutes = 5;

// Milliseconds that count characters take on the line at fw_rate, rounded up.
constexpr int line_ms(int count) { return (count * 10000 + fw_rate - 1) / fw_rate; }
constexpr long fw_power_seconds = 20;

constexpr char fw_prompt = 0x05;
constexpr char fw_sync = 0x16;
constexpr char fw_ack = 0x06;
constexpr char fw_ident[] = "VoVoDi";
constexpr char fw_ident_version[] = "1.0";

// How much later than its wait a status may come and still end the wait for
// the line just sent; without it a late status would make the line time out
// and be sent again. After the last line it is the wait for a status that
// nothing asked for.
constexpr int fw_late_ms = 1000;

// The longest the loader is taken to hold an answer back. The loader
// answers each line it receives once, in turn, so a line sent again after a
// time-out may be answered twice. Before the next line goes out every
// sending of this one is answered, or has had this long after the latest
// status (with each unanswered line's time on the wire, and half a second
// for a busy host or device) to be: a status that comes then can only
// answer the line under way. Three times the late wait; a status later
// still would be taken for one of the next line.
constexpr int fw_answer_max_ms = 3000;
constexpr int fw_answer_slack_ms = 500;

// What the loader answers to a record line other than ACK, and what the
// transfer does then: go on with the line sent again, or end with a result.
constexpr int fw_resend = fw_ok;
struct fw_status_row {
    int status;
    const char *message;
    int result;
};
constexpr fw_status_row fw_status_table[] = {
    {0x00, "\n\a\aError: Firmware updating error: timed out on Line %lu, resending.\n", fw_resend},
    {0x11, "\n\a\aError: Firmware updating error: didn't get start character on Line %lu, resending.\n", fw_resend},
    {0x12, "\n\a\aError: Firmware updating error: bad record checksum on Line %lu, resending.\n", fw_resend},
    {0x15, "\n\a\aError: Firmware updating error: validation on Line %lu, resending.\n", fw_resend},
    {0x17, "\n\a\aError: Firmware updating error: buffer full on Line %lu- aborting!\n", fw_buffer_full},
    {0x18, "\n\a\aError: Firmware updating error: fatal on Line %lu- aborting!\n", fw_fatal},
};
constexpr unsigned char fw_no_status = 0x00; // the time-out's row

// Reports a status byte that is no ACK; returns the result it ends the
// transfer with, or fw_resend to send the line again.
int fw_status(unsigned char status, unsigned long line_no)
{
    for (const fw_status_row &row : fw_status_table) {
        if (row.status == status) {
            print_msg(row.message, line_no);
            return row.result;
        }
    }
    print_msg("\n\a\aError: Firmware updating error: unknown (0x%02x) on Line %lu, resending.\n", status, line_no);
    return fw_resend;
}

// Any byte the device sent that no sending of ours asked for: the statuses
// can no longer be told apart, so the update cannot go on.
int fw_unasked(unsigned char status, unsigned long line_no)
{
    if (line_no == 0)
        print_msg("\n\a\aError: Firmware updating error: unexpected status (0x%02x) after the last line- aborting!\n",
                  status);
    else
        print_msg("\n\a\aError: Firmware updating error: unexpected status (0x%02x) before Line %lu- aborting!\n",
                  status, line_no);
    return fw_unexpected_status;
}

int fw_changed(unsigned long line_no)
{
    print_msg("\n\a\aError: Firmware file changed after it was checked (line %lu)!\n", line_no);
    return fw_file_changed;
}

// An interrupt once the device may be in its loader: it holds done of total
// record lines, and only a new update mends that.
int fw_stopped(unsigned long done, int total)
{
    report_interrupt("interrupted after record %lu of %d: power cycle the Diriduzede and start the update again",
                     done, total);
    return fw_interrupted;
}

// The record transfer so far.
struct fw_run {
    int total;                  // record lines in the file
    unsigned long done;         // record lines finished
    int errors;                 // statuses other than ACK and time-outs, of all lines
    int given_up;               // sendings of the last line finished that were taken as unanswered
    unsigned long given_up_line;
};

// The record line under way: the line as in the file, its own line end
// replaced by one CR, and what its sendings got.
struct fw_line {
    char *text;
    int len;                    // with the CR
    unsigned long number;       // in the file, comments and blank lines counted
    int unanswered;             // sendings with no status yet
    bool accepted;              // the latest status to it was ACK
    bool resend_due;            // a refusal or a time-out asks for another sending
};

// A status for a sending that was taken as unanswered. It comes before any
// status to a later sending, since the loader answers in turn; an ACK only
// says the line it has is kept again, anything else leaves its state unknown.
// line_no is the line about to go out, 0 after the last line.
int fw_late(fw_run &run, unsigned char status, unsigned long line_no)
{
    if (status == static_cast<unsigned char>(fw_ack) && run.given_up > 0) {
        run.given_up--;
        return fw_ok;
    }
    if (run.given_up == 0)
        return fw_unasked(status, line_no);
    print_msg("\n\a\aError: Firmware updating error: late status (0x%02x) to Line %lu: the state of the "
              "Diriduzede is unknown, power cycle and try again!\n",
              status, run.given_up_line);
    return fw_state_unknown;
}

// A status to the oldest unanswered sending of the line: an error unless ACK.
// fw_ok to go on, or the result that ends the transfer.
int fw_take(fw_run &run, fw_line &line, unsigned char status)
{
    line.unanswered--;
    run.given_up = 0; // they were not answered after all: this came first
    line.accepted = status == static_cast<unsigned char>(fw_ack);
    line.resend_due = !line.accepted;
    if (line.accepted)
        return fw_ok;
    if (++run.errors >= fw_max_errors) {
        print_msg("\n\a\aError: maximum Firmware updating errors (%d) encountered- aborting!\n", fw_max_errors);
        return fw_too_many_errors;
    }
    return fw_status(status, line.number);
}

// Sends the line, once any status already there is dealt with: it answers
// an earlier sending of the line, or one given up on, or none.
int fw_send(fw_run &run, fw_line &line)
{
    // Between whole record lines only: a write is never cut short.
    if (interrupted())
        return fw_stopped(run.done, run.total);
    unsigned char status;
    while (read_port_waiting(port_name, &status, 1) > 0) {
        int result = line.unanswered > 0 ? fw_take(run, line, status) : fw_late(run, status, line.number);
        if (result != fw_ok || line.accepted)
            return result;
    }
    if (write_port(port_name, line.text, line.len) < 0) {
        print_msg("\a\aError: wrote FIRMSYNC attention character, got error on port %s\n", port_name);
        return fw_record_write_failed;
    }
    line.unanswered++;
    line.resend_due = false;
    return fw_ok;
}

// Waits for the next status: 1 with it in *status, 0 for none.
int fw_wait(const fw_line &line, bool just_sent, unsigned char *status)
{
    if (!just_sent) {
        const int ms = fw_answer_max_ms + fw_answer_slack_ms + line.unanswered * line_ms(line.len);
        return read_port(port_name, status, 1, ms) > 0 ? 1 : 0;
    }
    // The 100 ms count from when the line has carried the record: a write
    // here returns once the driver has the bytes, and a 128-byte record
    // takes 140 ms to go out at 19200.
    // The line is out whole: its status is awaited in its time even after an
    // interrupt. The second for a late one is not: the loader may then hold
    // this line too.
    interrupt_hold(true);
    int got = read_port(port_name, status, 1, 100 + line_ms(line.len));
    interrupt_hold(false);
    if (got == 0 && !interrupted())
        got = read_port(port_name, status, 1, fw_late_ms);
    return got > 0 ? 1 : 0;
}

// Sends one record line, and again after each refusal or time-out, until
// the latest status to it is ACK and no sending of it is left unanswered.
int fw_record(fw_run &run, fw_line &line)
{
    line.unanswered = 0;
    line.accepted = false;
    line.resend_due = true;
    while (!line.accepted || line.unanswered > 0) {
        bool just_sent = line.resend_due;
        if (line.resend_due) {
            int result = fw_send(run, line);
            if (result != fw_ok)
                return result;
            if (line.accepted)
                continue; // a status that was there answered an earlier sending
        }
        unsigned char status = fw_no_status;
        if (fw_wait(line, just_sent, &status) > 0) {
            if (interrupted() && status != static_cast<unsigned char>(fw_ack))
                return fw_stopped(run.done, run.total);
            int result = fw_take(run, line, status);
            if (result != fw_ok)
                return result;
            continue;
        }
        if (interrupted())
            return fw_stopped(run.done, run.total);
        if (line.accepted) {
            // Long enough for any answer: those sendings went unanswered.
            run.given_up = line.unanswered;
            run.given_up_line = line.number;
            line.unanswered = 0;
            break;
        }
        // Not answered in time: sent again, the first sending still counted
        // as unanswered, so that a late status is matched to it.
        line.resend_due = true;
        if (++run.errors >= fw_max_errors) {
            print_msg("\n\a\aError: maximum Firmware updating errors (%d) encountered- aborting!\n", fw_max_errors);
            return fw_too_many_errors;
        }
        fw_status(fw_no_status, line.number);
    }
    run.done++;
    fw_progress(run.done, static_cast<unsigned long>(run.total));
    return fw_ok;
}

// The power-on wait: the loader's prompt among the first four bytes.
int fw_await_prompt(int total)
{
    print_msg("\nTo begin TURN ON the Diriduzede or CYCLE THE POWER if it is already on.\n"
              "\a\aYou have %ld seconds to do this...",
              fw_power_seconds);
    unsigned char *reply = reinterpret_cast<unsigned char *>(rx_buf);
    std::memset(reply, 0, 4);
    int n = read_port(port_name, reply, 1, 20000);
    n += read_port(port_name, reply + 1, 3, 100);
    if (interrupted())
        return fw_stopped(0, total);
    if (std::memchr(reply, fw_prompt, 4) != nullptr)
        return fw_ok;
    print_msg("\n\a\aError: did not receive the Diriduzede Firmware prompt!\n");
    if (n == 0) {
        print_msg("No data was read!\n");
        return fw_no_prompt;
    }
    char got[32];
    int len = std::snprintf(got, sizeof got, "Got %d:", n);
    for (int i = 0; i < n && i < 4; i++)
        len += std::snprintf(got + len, sizeof got - len, " 0x%02x", reply[i]);
    print_msg("%s\n", got);
    return fw_no_prompt;
}

// The sync byte and its ACK.
int fw_synchronise(int total)
{
    if (write_port(port_name, &fw_sync, 1) < 0) {
        print_msg("\n\a\aError: wrote FIRMSYNC sync character, got error on port %s\n", port_name);
        return fw_sync_write_failed;
    }
    rx_buf[0] = 0;
    read_port(port_name, rx_buf, 1, 200);
    if (interrupted())
        return fw_stopped(0, total);
    if (rx_buf[0] != fw_ack) {
        print_msg("\n\a\aError: did not synchronize with the Diriduzede!\n");
        return fw_no_sync;
    }
    print_msg("\a\nConnected at %ld\n", static_cast<long>(fw_rate));
    return fw_ok;
}

// The identifier and its ACK.
int fw_identify(int total)
{
    char ident[sizeof fw_ident + sizeof fw_ident_version];
    std::snprintf(ident, sizeof ident, "%s%s", fw_ident, fw_ident_version);
    if (write_port(port_name, ident, static_cast<int>(std::strlen(ident))) < 0) {
        print_msg("\n\a\aError: wrote %s identifier, got error on port %s\n", ident, port_name);
        return fw_ident_write_failed;
    }
    rx_buf[0] = 0;
    read_port(port_name, rx_buf, 1, 5000);
    if (interrupted())
        return fw_stopped(0, total);
    if (rx_buf[0] != fw_ack) {
        print_msg("\n\a\aError: did not receive %s identifier acknowledgement!\n", fw_ident);
        return fw_no_ident_ack;
    }
    console_puts("\n\n");
    return fw_ok;
}

// Every record line of the file, in turn.
int fw_records(FILE *file, fw_run &run)
{
    // What goes out must be what was checked: a file that cannot go back to
    // its start, or that changed since, stops the update.
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        print_msg("\n\a\aError: cannot rewind the Firmware file: %s\n", std::strerror(errno));
        return fw_file_changed;
    }
    fw_start_time = static_cast<int64_t>(std::time(nullptr));
    char text[fw_line_size];
    fw_line line = {.text = text, .len = 0, .number = 0, .unanswered = 0, .accepted = false, .resend_due = false};
    int got;
    while ((got = fw_read_line(file, text)) >= 0) {
        line.number++;
        int check = inhex_check_line(text, got, line.number, false);
        if (check == hex_no_record)
            continue;
        if (check < 0 || run.done >= static_cast<unsigned long>(run.total))
            return fw_changed(line.number);
        text[got] = '\r';
        line.len = got + 1;
        int result = fw_record(run, line);
        if (result != fw_ok)
            return result;
    }
    if (got == line_read_error) {
        // The device has part of the image: that is no success.
        print_msg("\n\a\aError: cannot read the Firmware file after line %lu: %s\n", line.number,
                  std::strerror(errno));
        return fw_read_failed;
    }
    if (run.done != static_cast<unsigned long>(run.total))
        return fw_changed(line.number + 1);
    return fw_ok;
}

// After the last line: a status that nothing asked for still fails the
// update, and so does a wait that an interrupt cut short.
int fw_final_wait(fw_run &run)
{
    unsigned char status;
    for (;;) {
        int got = read_port(port_name, &status, 1, fw_late_ms);
        if (interrupted())
            return fw_stopped(run.done, run.total);
        if (got == 0)
            break;
        int result = fw_late(run, status, 0);
        if (result != fw_ok)
            return result;
    }
    console_puts("\n");
    return fw_ok;
}

// The transfer, from the prompt wait on; the port is open.
int fw_transfer(FILE *file, int total)
{
    int result = fw_await_prompt(total);
    if (result == fw_ok)
        result = fw_synchronise(total);
    if (result == fw_ok)
        result = fw_identify(total);
    fw_run run = {.total = total, .done = 0, .errors = 0, .given_up = 0, .given_up_line = 0};
    if (result == fw_ok)
        result = fw_records(file, run);
    if (result == fw_ok)
        result = fw_final_wait(run);
    return result;
}

} // namespace

int fw_open_checked(const char *file_name, std::FILE **kept)
{
    std::FILE *file = open_input_file(file_name, "r");
    if (file == nullptr) {
        int error = errno;
        print_msg("\a\aError: cannot open %s\n", shown(file_name));
        hint_open_failed(file_name, error);
        return fw_cannot_open;
    }
    int total = inhexverify(file);
    if (total < 1) {
        print_msg("\a\aError: Firmware file has some kind of error!\n");
        std::fclose(file);
        return fw_bad_file;
    }
    if (kept != nullptr)
        *kept = file;
    else
        std::fclose(file);
    return total;
}

int firmware(int port, const char *file_name)
{
    if (file_name == nullptr) {
        print_msg("firmware: Error: param filename is invalid\n");
        return fw_no_file_name;
    }
    std::FILE *file = nullptr;
    int total = fw_open_checked(file_name, &file);
    if (total < 0)
        return total;
    // At a terminal and in the option modes the lines just verified are
    // looked over as the check does.
    if (console_explain)
        inhex_check(file_name);
    console_device_begin();
    std::snprintf(port_name, sizeof port_name, "COM%d", port);
    if (open_port(port_name, fw_rate) != port_ok) {
        print_msg("\a\aError: could not open COM port %s\n", port_name);
        std::fclose(file);
        return fw_port_failed;
    }

    drain_port(rx_buf, sizeof rx_buf);
    print_msg("\n\a\aWARNING! The Diriduzede Firmware is about to be updated!\n"
              "This will take less than %d minutes.\n"
              "Do NOT interrupt the process once started!\n"
              "If power is interrupted during this process you may not be able\n"
              "to communicate with the Diriduzede due to firmware corruption.\n"
              "If this happens correct the power problem and restart this entire process.\n\n"
              "Type the Enter key when you are ready to continue...",
              fw_warn_minutes);
    // Any line, or the end of input, is the go-ahead; a long line is read
    // to its end all the same.
    int result = fw_interrupted;
    if (console_answer(rx_buf, sizeof rx_buf, "") == console_interrupted)
        report_interrupt("interrupted before the update began: the Diriduzede firmware is unchanged");
    else
        result = fw_transfer(file, total);
    close_port();
    print_msg("Disconnected\n");
    std::fclose(file);
    return result;
}

handler_result cmd_firmware()
{
    if (connected == 1) {
        print_msg("\a\aError: already Connected, Disconnect first!\n");
        return handler_failed;
    }
    int port = next_port_number("arguments: com_port file_name");
    if (port == 0)
        return handler_failed;
    const char *name = next_word(",\t");
    if (name == nullptr) {
        print_msg("\a\aError: missing argument: file_name\n");
        return handler_failed;
    }
    std::snprintf(fw_file_name, sizeof fw_file_name, "%s", name);

    print_msg("\a\aWARNING! This will alter the Diriduzede firmware!\nDo you want to continue (n or y)? [n]: ");
    char answer[40];
    int got = console_answer(answer, sizeof answer, "y");
    if (got == console_interrupted)
        report_interrupt("interrupted at the question: the Diriduzede firmware is unchanged");
    if (got == console_end)
        console_puts("\n");
    console_answer_refused(got, sizeof answer);
    if (got != console_line || (answer[0] != 'y' && answer[0] != 'Y')) {
        print_msg("Diriduzede Firmware will NOT be updated!\n");
        return handler_failed;
    }
    if (firmware(port, fw_file_name) != fw_ok) {
        print_msg("Error: Firmware update failed!\n\tPower cycle Diriduzede and try again!\n");
        return handler_failed;
    }
    print_msg("\a\aFirmware update succeeded!\n\nPower cycle Diriduzede!\n"
              "Don't forget to Configure Operating Parameters, Process Rules\n"
              "and Download these to the Diriduzede!\n");
    return handler_done;
}
