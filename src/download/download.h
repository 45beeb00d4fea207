#pragma once

#include "download/packet.h"
#include "ground/hints.h"
#include "ground/state.h"

// Download sequence: the configuration image, the rule records and the finish
// packet, each announced by a 21-byte command packet.

constexpr int dwn_cmd_pkt_size = 21;
constexpr int dwn_cmd_name_size = 12; // offset 2
constexpr int dwn_cmd_size_size = 5;  // offset 14, decimal digits
constexpr int dwn_work_size = 64;     // drain read, then each command packet
constexpr int dwn_drain_timeout = 10; // milliseconds

extern const char dwn_conf_name[];   // "conf"
extern const char dwn_rules_name[];  // "rules"
extern const char dwn_finish_name[]; // "-cestfini-"

// Clears the 21 bytes of a command packet and writes its name and size text
// (nullptr for none); dwn_write_pkt adds the length and the crc.
void dwn_build_cmd(unsigned char *pkt, const char *name, const char *size_text);

// Results of dwn_download: the step that failed.
enum dwn_result {
    dwn_ok = 0,
    dwn_conf_cmd_failed = -1,
    dwn_conf_data_failed = -2,
    dwn_rules_cmd_failed = -3, // also a rule count above the table
    dwn_rules_data_failed = -4,
    dwn_finish_failed = -5,
    dwn_interrupted = -6, // an interrupt between two packets; no message of its own
};

// What each result number of the download's messages means (meanings.cpp):
// dwn_download's here, the packets' in packet.h. The line after such a
// message, --help and the manual say the same.
extern const dwn_meaning_family dwn_meanings_download;
extern const dwn_meaning_family *const dwn_meaning_families[3];

// Sends the whole sequence on the open port; dwn_ok when every packet was
// acknowledged.
int dwn_download();

// The download command; it fails unless every step was done.
handler_result cmd_download();
