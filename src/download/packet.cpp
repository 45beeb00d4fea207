/*
 * Frames and sends download packets, each waiting for a one-byte reply. dwn_frame_pkt puts the
 * big-endian length in front of the payload and the crc of the whole packet behind it.
 * dwn_write_pkt resends the same framed bytes on each NAK until an ACK or five sends.
 * dwn_write_file cuts a buffer into payloads of at most 60 bytes, one packet each. An interrupt is
 * checked only between sends and when a reply does not come.
 */
#include "download/packet.h"

#include "ground/console.h"
#include "ground/interrupt.h"
#include "link/port.h"

#include <cstring>

// Each step shifts the next byte into the low half of the register and XORs the table entry of the
// byte shifted out. Because the form is augmented, the input must end with two zero bytes for the
// register to come out as the crc.
uint16_t dwn_crc16(uint16_t init, const void *bytes, int count, const uint16_t *table)
{
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    uint16_t reg = init;
    for (int i = 0; i < count; i++)
        reg = static_cast<uint16_t>(table[reg >> 8] ^ (static_cast<uint16_t>(reg << 8) | p[i]));
    return reg;
}

void dwn_frame_pkt(unsigned char *packet, int length)
{
    // The length is big-endian and counts the whole packet: 21 gives 0x00, 0x15.
    packet[0] = static_cast<unsigned char>(length >> 8);
    packet[1] = static_cast<unsigned char>(length);
    // The two zero crc bytes are the augmentation of the run.
    packet[length - 2] = 0;
    packet[length - 1] = 0;
    // The crc covers the length field and payload, followed by the two zeroed crc bytes.
    uint16_t crc = dwn_crc16(dwn_crc_init, packet, length, dwn_crc_table.data());
    packet[length - 2] = static_cast<unsigned char>(crc >> 8);
    packet[length - 1] = static_cast<unsigned char>(crc);
}

int dwn_write_pkt(unsigned char *packet, int length)
{
    if (packet == nullptr) {
        print_msg("dwn_write_pkt: argument ptr pp is null\n");
        return pkt_null;
    }
    if (length < dwn_min_pkt) {
        print_msg("dwn_write_pkt: argument len < 5\n");
        return pkt_too_short;
    }
    dwn_frame_pkt(packet, length);

    for (int left = dwn_max_sends; left > 0; left--) {
        // Between whole packets only: a write is never cut short.
        if (interrupted())
            return pkt_interrupted;
        if (write_port(port_name, packet, length) < 0) {
            print_msg("\a\aError: writing pkt\n");
            return pkt_write_failed;
        }
        unsigned char reply = 0;
        int got = read_port(port_name, &reply, 1, dwn_reply_timeout);
        // A missing reply caused by an interrupt is reported as the interrupt, not as silence from
        // the device.
        if (got != 1 && interrupted())
            return pkt_interrupted;
        if (got != 1) {
            print_msg("\a\aError: reading ack or nak: %d\n", got);
            return pkt_no_reply;
        }
        // An ACK returns the length, which callers compare with what they sent.
        if (reply == dwn_ack)
            return length;
        if (reply != dwn_nak) {
            print_msg("\a\aError: reading ack or nak: got 0x%02x\n", static_cast<unsigned>(reply));
            return pkt_bad_reply;
        }
    }
    return pkt_refused;
}

int dwn_write_file(const void *bytes, int length)
{
    if (bytes == nullptr) {
        print_msg("dwn_write_file: argument ptr bp is null\n");
        return file_null;
    }
    if (length < 1) {
        print_msg("dwn_write_file: argument len < 1\n");
        return file_empty;
    }
    const unsigned char *next = static_cast<const unsigned char *>(bytes);
    int sent = 0;
    int remaining = length;
    while (remaining > 0) {
        // A 100-byte buffer goes out as payloads of 60 and 40, in packets of 64 and 44 bytes.
        int n = remaining < dwn_chunk ? remaining : dwn_chunk;
        unsigned char pkt[dwn_data_pkt_size];
        // The payload goes at offset 2, after the length field; dwn_write_pkt frames the rest.
        std::memcpy(pkt + 2, next, static_cast<size_t>(n));
        int r = dwn_write_pkt(pkt, n + 4);
        if (r == pkt_interrupted)
            return file_interrupted;
        if (r != n + 4) {
            print_msg("\a\aError: writing data pkt: %d\n", r);
            dwn_hint_packet(r);
            return file_pkt_failed;
        }
        remaining -= n;
        sent += n;
        next += n;
    }
    return sent;
}
