// The firmware command's failed writes of the sync byte (-7) and of the
// identifier (-9). On a pseudo-terminal a hang-up shows in the read before
// them, so no line produces these: the scripted port stands in.

#include "ground/state.h"
#include "shell/prompt.h"
#include "support/fake_port.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>


namespace {

const std::string advice = "Error: Firmware update failed!\n\tPower cycle Diriduzede and try again!\n";

std::string write_file(const std::string &name, const std::string &text)
{
    std::string path = testing::TempDir() + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f != nullptr) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return path;
}

// Runs the prompt loop on the console input; returns its exit status and
// leaves the output in out.
int run_shell(const std::string &input, std::string &out)
{
    std::string path = write_file("loader_test.in", input);
    if (std::freopen(path.c_str(), "r", stdin) == nullptr)
        return -1000;
    testing::internal::CaptureStdout();
    int status = shell_loop(false);
    out = testing::internal::GetCapturedStdout();
    return status;
}

TEST(FirmwareLoader, FailedWritesBeforeTheRecords)
{
    const std::string hex = write_file("loader_test.hex", ":0400000001020304F2\n:00000001FF\n");
    const struct {
        const char *what;
        std::vector<int> replies;
        int fail_write;
        std::vector<std::string> writes; // what went out, the failed write as ""
        std::string message;
    } cases[] = {
        {"sync byte", {0x05}, 1, {""},
         "\n\a\aError: wrote FIRMSYNC sync character, got error on port COM1\n"},
        {"identifier", {0x05, 0x06}, 2, {"\x16", ""},
         "\a\nConnected at 19200\n\n\a\aError: wrote VoVoDi1.0 identifier, got error on port COM1\n"},
    };
    for (const auto &c : cases) {
        fake_reset();
        fake_replies = c.replies;
        fake_fail_write = c.fail_write;
        connected = 0;
        std::string out;
        int status = run_shell("firmware 1 " + hex + "\ny\n\n", out);

        const std::string power = "\nTo begin TURN ON the Diriduzede or CYCLE THE POWER if it is already on.\n"
                                  "\a\aYou have 20 seconds to do this...";
        const std::string tail = power + c.message + "Disconnected\n" + advice + "Command> \n";
        ASSERT_GE(out.size(), tail.size()) << c.what << ":\n" << out;
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << c.what;
        EXPECT_EQ(out.find("succeeded"), std::string::npos) << c.what;
        EXPECT_EQ(fake_writes, c.writes) << c.what;
        EXPECT_EQ(fake_closes, 1) << c.what;
        // The utility goes on to its prompt, and ends as at any end of input.
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(connected, 0) << c.what;
    }
}

// The pairing of statuses and sendings, read by read: statuses answer the
// sendings in turn, so after a time-out the next one answers the first
// sending and the one after it the resend, and the next line goes out once
// the resend is answered or has had the held wait; one there before a
// sending, or after the last line, answers no line.
TEST(FirmwareLoader, StatusesAnswerSendingsInTurn)
{
    const std::string rec1 = ":0400000001020304F2";
    const std::string rec2 = ":00000001FF";
    const std::string hex = write_file("loader_pairs.hex", rec1 + "\n" + rec2 + "\n");
    constexpr int wait1 = 100 + 11; // 100 ms and the line's 20 characters at 19200
    constexpr int wait2 = 100 + 7;
    constexpr int late = 1000;
    constexpr int held1 = 3000 + 500 + 11; // for an answer held back, and a line on its way
    constexpr int held2 = 3000 + 500 + 7;
    const std::string unknown = "\n\a\aError: Firmware updating error: late status (0x18) to Line 2: the state of "
                                "the Diriduzede is unknown, power cycle and try again!\n";
    const struct {
        const char *what;
        std::vector<int> statuses; // after the prompt, the sync's and the identifier's ACKs
        std::vector<int> waiting;  // what is there before each sending
        std::vector<std::string> records; // the record lines sent, in order
        std::vector<int> waits;    // the time-outs of the status reads, the last line's check included
        int timeouts;              // "timed out" messages
        std::string message;       // "" for success
    } cases[] = {
        {"in time", {0x06, 0x06, -1}, {}, {rec1, rec2}, {wait1, wait2, late}, 0, ""},
        {"late, within the second", {-1, 0x06, 0x06, -1}, {}, {rec1, rec2}, {wait1, late, wait2, late}, 0, ""},
        {"late, a complaint", {-1, 0x12, 0x06, 0x06, -1}, {}, {rec1, rec1, rec2},
         {wait1, late, wait1, wait2, late}, 0,
         "\n\a\aError: Firmware updating error: bad record checksum on Line 1, resending.\n"},
        {"no answer at all", {-1, -1, 0x06, -1, 0x06, -1}, {}, {rec1, rec1, rec2},
         {wait1, late, wait1, held1, wait2, late}, 1, ""},
        // Taken as the answer to the line just sent, the resend's ACK would be
        // the second line's and that line's own ACK a status after the last.
        {"later than the second", {-1, -1, 0x06, 0x06, 0x06, -1}, {}, {rec1, rec1, rec2},
         {wait1, late, wait1, held1, wait2, late}, 1, ""},
        // The late complaint answers the first sending; the resend's ACK,
        // there before a third sending, makes that one needless.
        {"a late complaint, then the resend's ACK", {-1, -1, 0x12, 0x06, -1}, {-1, -1, 0x06}, {rec1, rec1, rec2},
         {wait1, late, wait1, wait2, late}, 1,
         "\n\a\aError: Firmware updating error: bad record checksum on Line 1, resending.\n"},
        {"a late fatal answer to a resend given up on", {0x06, -1, -1, 0x06, -1, 0x18}, {}, {rec1, rec2, rec2},
         {wait1, wait2, late, wait2, held2, late}, 1, unknown},
        {"a status there before the second line", {0x06}, {-1, 0x06}, {rec1}, {wait1}, 0,
         "\n\a\aError: Firmware updating error: unexpected status (0x06) before Line 2- aborting!\n"},
        {"a status after the last line", {0x06, 0x06, 0x18}, {}, {rec1, rec2}, {wait1, wait2, late}, 0,
         "\n\a\aError: Firmware updating error: unexpected status (0x18) after the last line- aborting!\n"},
    };
    for (const auto &c : cases) {
        fake_reset();
        fake_replies = {0x05, 0x06, 0x06};
        fake_replies.insert(fake_replies.end(), c.statuses.begin(), c.statuses.end());
        fake_waiting = c.waiting;
        connected = 0;
        std::string out;
        run_shell("firmware 1 " + hex + "\ny\n\n", out);

        std::vector<std::string> records;
        for (size_t i = 2; i < fake_writes.size(); i++) // after the sync byte and the identifier
            records.push_back(fake_writes[i].substr(0, fake_writes[i].size() - 1));
        EXPECT_EQ(records, c.records) << c.what;
        std::vector<int> waits;
        for (size_t i = 5; i < fake_reads.size(); i++) // after the drain, the prompt's two reads and the two ACKs
            if (fake_reads[i].size == 1)
                waits.push_back(fake_reads[i].timeout_ms);
        EXPECT_EQ(waits, c.waits) << c.what;
        bool success = c.message.empty() || c.message.find("resending") != std::string::npos;
        EXPECT_EQ(out.find("Firmware update succeeded!") != std::string::npos, success) << c.what << ":\n" << out;
        if (!c.message.empty()) {
            EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ":\n" << out;
        }
        int timeouts = 0;
        for (size_t at = out.find("timed out"); at != std::string::npos; at = out.find("timed out", at + 1))
            timeouts++;
        EXPECT_EQ(timeouts, c.timeouts) << c.what;
        EXPECT_EQ(fake_closes, 1) << c.what;
    }
}

} // namespace
