/*
 * Maps each negative result of the download steps to a sentence. There are three tables: the whole
 * sequence, a single packet, and a data run. Each table is wrapped in a dwn_meaning_family
 * together with the heads of the messages that print its numbers. The hint helpers pass the
 * matching table to hint_result after a failed packet or data run.
 */
#include "download/download.h"
#include "download/packet.h"

#include <iterator>

namespace {

// One row per dwn_result failure; dwn_ok has no row since it is not reported.
constexpr result_meaning download_rows[] = {
    {dwn_conf_cmd_failed, "the command packet of the configuration failed"},
    {dwn_conf_data_failed, "the configuration's data packets failed"},
    {dwn_rules_cmd_failed, "the command packet of the rules failed"},
    {dwn_rules_data_failed, "the rules' data packets failed"},
    {dwn_finish_failed, "the finish packet failed"},
    {dwn_interrupted, "an interrupt stopped the download between two packets"},
};

// One row for each dwn_pkt_result value, keyed by the number dwn_write_pkt returns.
constexpr result_meaning packet_rows[] = {
    {pkt_null, "no packet was handed over (a fault of this program)"},
    {pkt_too_short, "the packet was shorter than 5 bytes (a fault of this program)"},
    {pkt_write_failed, "the packet could not be written to the port"},
    {pkt_no_reply, "the Diriduzede did not answer the packet within 5 s"},
    {pkt_bad_reply, "the Diriduzede answered with a byte that is neither ACK nor NAK"},
    {pkt_refused, "the Diriduzede refused the packet 5 times (NAK)"},
    {pkt_interrupted, "an interrupt stopped it"},
};

// One row for each dwn_file_result value, keyed by the number dwn_write_file returns.
constexpr result_meaning data_rows[] = {
    {file_null, "no data was handed over (a fault of this program)"},
    {file_empty, "there were no bytes to send (a fault of this program)"},
    {file_pkt_failed, "a data packet failed; the message before says how"},
    {file_interrupted, "an interrupt stopped it between two packets"},
};

} // namespace

// The counts come from std::size, so adding a row to a table adds it to its family.
const dwn_meaning_family dwn_meanings_download = {"Download failed", download_rows,
                                                  static_cast<int>(std::size(download_rows))};
const dwn_meaning_family dwn_meanings_packet = {
    "writing ... command failed, error writing finish pkt, writing data pkt",
    packet_rows, static_cast<int>(std::size(packet_rows))};
const dwn_meaning_family dwn_meanings_data = {"writing ... file failed",
                                              data_rows, static_cast<int>(std::size(data_rows))};
// All three families in one list, download first, then packet, then data.
const dwn_meaning_family *const dwn_meaning_families[3] = {&dwn_meanings_download, &dwn_meanings_packet,
                                                           &dwn_meanings_data};

// Used after dwn_write_pkt fails, both by dwn_download and by dwn_write_file.
void dwn_hint_packet(int result)
{
    hint_result(result, dwn_meanings_packet.rows, dwn_meanings_packet.count);
}

void dwn_hint_data(int result)
{
    hint_result(result, dwn_meanings_data.rows, dwn_meanings_data.count);
}
