#pragma once

#include "ground/hints.h"

#include <array>
#include <cstdint>

// Download packet protocol: every packet is [length hi, lo][payload][crc hi, lo],
// the length counting the whole packet, answered by one ACK or NAK byte.

constexpr unsigned char dwn_ack = 0x06;
constexpr unsigned char dwn_nak = 0x15;
constexpr int dwn_max_sends = 5;        // transmissions of one packet at most
constexpr int dwn_reply_timeout = 5000; // milliseconds, read_port's time-out argument
constexpr int dwn_min_pkt = 5;          // length field, one payload byte, crc
constexpr int dwn_chunk = 60;           // payload bytes of a data packet at most
constexpr int dwn_data_pkt_size = dwn_chunk + 4;

constexpr uint16_t dwn_crc_poly = 0x1021;
constexpr uint16_t dwn_crc_init = 0xFFFF; // augmented form of the direct 0x1D0F

// Entry i: the remainder of i * 2^16 by the polynomial, most significant bit first.
constexpr std::array<uint16_t, 256> dwn_make_crc_table(uint16_t poly)
{
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; i++) {
        uint16_t reg = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; bit++)
            reg = static_cast<uint16_t>((reg & 0x8000) ? (reg << 1) ^ poly : reg << 1);
        table[i] = reg;
    }
    return table;
}

inline constexpr std::array<uint16_t, 256> dwn_crc_table = dwn_make_crc_table(dwn_crc_poly);
static_assert(dwn_crc_table[1] == 0x1021 && dwn_crc_table[2] == 0x2042 && dwn_crc_table[255] == 0x1EF0);

// The augmented table-driven CRC from register init over count bytes.
uint16_t dwn_crc16(uint16_t init, const void *bytes, int count, const uint16_t *table);

// Writes the length field and the crc into a packet of length bytes whose
// payload already lies at offsets 2 to length - 3.
void dwn_frame_pkt(unsigned char *packet, int length);

// Failures of dwn_write_pkt.
enum dwn_pkt_result {
    pkt_null = -1,        // no packet
    pkt_too_short = -2,   // length below dwn_min_pkt
    pkt_write_failed = -3,
    pkt_no_reply = -4,
    pkt_bad_reply = -5,   // a reply neither ACK nor NAK
    pkt_refused = -6,     // dwn_max_sends NAKs
    pkt_interrupted = -7, // an interrupt, before the packet or while its reply was awaited
};

// Frames the packet in place and sends it until ACK (at most dwn_max_sends
// times on NAK). Returns length, or a dwn_pkt_result.
int dwn_write_pkt(unsigned char *packet, int length);

// Failures of dwn_write_file.
enum dwn_file_result {
    file_null = -1,       // no bytes
    file_empty = -2,      // length below 1
    file_pkt_failed = -3, // a data packet failed
    file_interrupted = -4, // an interrupt between two packets
};

// Sends length bytes as data packets of at most dwn_chunk payload bytes.
// Returns length, or a dwn_file_result.
int dwn_write_file(const void *bytes, int length);

// What each result number of a family of messages means: dwn_write_pkt's
// and dwn_write_file's here, dwn_download's in download.h (all defined in
// meanings.cpp).
struct dwn_meaning_family {
    const char *messages; // the messages that carry these numbers
    const result_meaning *rows;
    int count;
};
extern const dwn_meaning_family dwn_meanings_packet;
extern const dwn_meaning_family dwn_meanings_data;

// The meaning line after a message with dwn_write_pkt's or dwn_write_file's result.
void dwn_hint_packet(int result);
void dwn_hint_data(int result);
