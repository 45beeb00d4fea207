/*
 * Makes and ends the serial link with the device. cmd_connect takes a port number and an optional
 * rate, names the port COM<n> and calls dev_connect. In the plain exchange, dev_connect opens the
 * port and waits for a banner with the device name and a version of at least
 * min_version_major.min_version_minor. It then sends the attention byte and expects "Connected
 * <rate>". While connected, cmd_baud sends "host <rate>" and resyncs by sending a CR and waiting
 * for the "Rudoda> " prompt. The connected flag, rx_buf and port_name carry the state between
 * these steps.
 */
#include "link/connect.h"

#include "ground/console.h"
#include "ground/hints.h"
#include "ground/interrupt.h"
#include "ground/state.h"
#include "image/conf_image.h"
#include "link/hexdump.h"
#include "link/port.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

// Holds the device's replies; plain_connect stores at most 100 bytes plus the terminator it adds,
// while the other reads may fill all of it without one.
char rx_buf[1024];
// Set by cmd_connect and cmd_baud from their argument or the default, whether or not the link then
// comes up.
int link_baud;

namespace {

// Finds text in the first length bytes of buf, terminator or not.
const char *find_text(const char *buf, int length, const char *text)
{
    // Compares with memcmp at each offset, so zero bytes in the reply neither end the search nor
    // hide a match after them; a length shorter than text, zero or negative, finds nothing.
    int n = static_cast<int>(std::strlen(text));
    for (int i = 0; i + n <= length; i++)
        if (std::memcmp(buf + i, text, static_cast<size_t>(n)) == 0)
            return buf + i;
    return nullptr;
}

} // namespace

void drain_port(void *scratch, int size)
{
    // The limit is checked only after a read brought data, so a silent line ends at the first
    // empty 100 ms read; the purge then drops whatever is left in both queues.
    auto start = std::chrono::steady_clock::now();
    while (read_port(port_name, scratch, size, 100) > 0)
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(drain_limit_ms))
            break;
    purge_port();
}

namespace {

// The version after "Version ": the major number, and the minor number
// after the first "." that follows (0 when the banner has none).
void read_version(const char *text, long *major, long *minor)
{
    *major = std::strtol(text, nullptr, 10);
    // For "Version 2.1", strtol reads major 2 and stops at the dot, and minor 1 is read from after
    // it.
    const char *dot = std::strchr(text, '.');
    *minor = dot != nullptr ? std::strtol(dot + 1, nullptr, 10) : 0;
}

// An interrupt during the connect exchange: the port closed, the device
// left as it was.
int connect_stopped()
{
    report_interrupt("interrupted while connecting to %s: the port is closed and the Diriduzede is as it was",
                     port_name);
    close_port();
    connected = 0;
    return connect_interrupted;
}

int plain_connect(int rate)
{
    if (connected == 1) {
        print_msg("\a\aError: already Connected!\n");
        return connect_already;
    }
    if (open_port(port_name, rate) != port_ok) {
        print_msg("\a\aError: could not open COM port %s\n", port_name);
        return connect_not_opened;
    }
    // Stale bytes from an earlier session are drained first so they cannot be taken for the
    // banner.
    char scratch[40];
    drain_port(scratch, sizeof scratch);
    print_msg("\a\aTURN ON the Diriduzede or CYCLE THE POWER if it is already on.\n"
              "You have %ld seconds to do this...",
              power_on_wait_s);

    // Up to 100 bytes within 20000 ms for the 20 s wait; reading at most 100 leaves room in rx_buf
    // for the terminator written next.
    int n = read_port(port_name, rx_buf, 100, static_cast<int>(power_on_wait_s * 1000));
    if (interrupted())
        return connect_stopped();
    rx_buf[n] = '\0';
    // Zero and non-ASCII bytes become '#' so strstr, which stops at a zero, sees the whole banner.
    for (int i = 0; i < n; i++)
        if (rx_buf[i] == 0 || static_cast<unsigned char>(rx_buf[i]) > 127)
            rx_buf[i] = '#';

    int code = connect_ok;
    const char *name = std::strstr(rx_buf, "Diriduzede");
    // The version is looked for only after the name, so a "Version " before it does not count.
    const char *version = name ? std::strstr(name, "Version ") : nullptr;
    long major = 0, minor = 0;
    if (version != nullptr)
        read_version(version + 8, &major, &minor);

    if (name == nullptr) {
        print_msg("\n\a\aError: did not receive the Diriduzede prompt!\nExpected: Diriduzede\n");
        hexdump(stdout, 1, "Got", rx_buf, n, 10);
        console_note_write();
        if (n <= 0)
            hint_nothing_received(power_on_wait_s);
        code = connect_no_banner;
    } else if (version == nullptr) {
        print_msg("\n\a\aError: did not receive the Diriduzede version (minimum %d.%d)!\n",
                  min_version_major, min_version_minor);
        code = connect_bad_version;
    } else if (major < min_version_major || (major == min_version_major && minor < min_version_minor)) {
        print_msg("\n\a\aError: received Diriduzede version %ld.%ld but minimal is %d.%d!\n", major, minor,
                  min_version_major, min_version_minor);
        hint_old_firmware();
        code = connect_bad_version;
    } else {
        // The 0x03 (ctrl-c) attention byte is sent only after the banner and version checked out.
        static constexpr unsigned char attention = 0x03;
        if (write_port(port_name, &attention, 1) < 0) {
            print_msg("\n\a\aError: wrote <ctrl>-c attention character, got error on port %s\n", port_name);
            code = connect_no_attention;
        }
    }
    if (code == connect_ok) {
        // This reply is neither terminated nor cleaned, so find_text searches the m bytes read
        // instead of using strstr.
        int m = read_port(port_name, rx_buf, sizeof rx_buf, 2000);
        if (interrupted())
            return connect_stopped();
        char expected[40];
        // For rate 9600 the device must answer "Connected 9600".
        std::snprintf(expected, sizeof expected, "Connected %ld", static_cast<long>(rate));
        if (find_text(rx_buf, m, expected) == nullptr) {
            print_msg("\n\a\aError: did not receive the Diriduzede Connected string!\nExpected %s\n", expected);
            hexdump(stdout, 1, "Got", rx_buf, m, 10);
            console_note_write();
            code = connect_not_confirmed;
        }
    }
    // Each failure after the port opened ends here, with the port closed and connected left as it
    // was.
    if (code != connect_ok) {
        close_port();
        return code;
    }
    console_puts("\n");
    print_msg("\aConnected at %ld\n", static_cast<long>(rate));
    connected = 1;
    return connect_ok;
}

int resync(int rate)
{
    // A CR asks the device for its prompt; up to 20000 ms are allowed for the answer.
    static constexpr unsigned char cr = 0x0d;
    int code = connect_ok;
    if (write_port(port_name, &cr, 1) < 0) {
        print_msg("\a\aError: wrote CR character, got error on port %s\n", port_name);
        code = connect_no_cr;
    } else {
        int m = read_port(port_name, rx_buf, sizeof rx_buf, 20000);
        // An interrupt is honoured only when the prompt did not arrive; with the prompt in hand
        // the link counts as up.
        if (interrupted() && find_text(rx_buf, m, "Rudoda> ") == nullptr) {
            report_interrupt("interrupted while changing the rate: the Diriduzede may be at %ld baud now; "
                             "power cycle it and connect again",
                             static_cast<long>(rate));
            close_port();
            connected = 0;
            return connect_interrupted;
        }
        if (find_text(rx_buf, m, "Rudoda> ") != nullptr) {
            print_msg("\aConnected at %ld\n", static_cast<long>(rate));
            connected = 1;
            return connect_ok;
        }
        print_msg("\a\aError: did not receive the Diriduzede prompt!\n");
        code = connect_no_prompt;
    }
    // A failed CR or a missing prompt ends with the port closed and connected cleared.
    close_port();
    connected = 0;
    return code;
}

} // namespace

int dev_connect(int rate, int mode)
{
    console_device_begin();
    print_msg("Connecting at %ld...\n", static_cast<long>(rate));
    // Any mode other than connect_resync runs the full plain exchange.
    return mode == connect_resync ? resync(rate) : plain_connect(rate);
}

handler_result cmd_connect()
{
    if (connected == 1) {
        print_msg("\a\aError: already Connected!\n");
        return handler_failed;
    }
    int port = next_port_number("argument: com_port");
    // Zero means no usable port number was given.
    if (port == 0)
        return handler_failed;
    const char *rate = next_word(", \t");
    // Without a rate word the image's default rate is used, read afresh on each connect.
    link_baud = rate != nullptr ? rate_arg(rate) : default_connect_rate();
    if (!is_device_baud(link_baud)) {
        print_msg("\a\aError: invalid baud rate: %d\n", link_baud);
        return handler_failed;
    }
    std::snprintf(port_name, sizeof port_name, "COM%d", port);
    // A failure leaves port_name and link_baud set to what was tried.
    return dev_connect(link_baud, connect_plain) == connect_ok ? handler_done : handler_failed;
}

handler_result cmd_baud()
{
    if (connected != 1) {
        print_msg("\a\aError: must be Connected before changing the Baud!\n");
        return handler_failed;
    }
    const char *word = next_word(", \t");
    if (word == nullptr) {
        print_msg("\a\aError: missing argument: baud\n");
        return handler_failed;
    }
    link_baud = rate_arg(word);
    if (!is_device_baud(link_baud)) {
        print_msg("\a\aError: invalid baud rate: %d\n", link_baud);
        return handler_failed;
    }
    char text[32];
    // For 19200 the device gets "host 19200\r"; resync then waits for its prompt.
    int len = std::snprintf(text, sizeof text, "host %d\r", link_baud);
    if (write_port(port_name, text, len) < 0) {
        print_msg("\a\aError: wrote Host Baud command, got error on port %s\n", port_name);
        close_port();
        connected = 0;
        return handler_failed;
    }
    return dev_connect(link_baud, connect_resync) == connect_ok ? handler_done : handler_failed;
}

void cmd_disconnect()
{
    if (connected != 1) {
        print_msg("\a\aError: not Connected!\n");
        return;
    }
    close_port();
    connected = 0;
    print_msg("Disconnected\n");
}
