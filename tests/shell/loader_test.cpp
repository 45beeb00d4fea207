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

// The pairing of statuses and sendings, read by read: a status that misses
// its wait is still waited for a second before the line goes out again; one
// there before a sending, or after the last line, answers no line.
TEST(FirmwareLoader, StatusesAnswerTheLineJustSent)
{
    const std::string rec1 = ":0400000001020304F2";
    const std::string rec2 = ":00000001FF";
    const std::string hex = write_file("loader_pairs.hex", rec1 + "\n" + rec2 + "\n");
    constexpr int wait1 = 100 + 11; // 100 ms and the line's 20 characters at 19200
    constexpr int wait2 = 100 + 7;
    constexpr int late = 1000;
    const std::string timed_out = "\n\a\aError: Firmware updating error: timed out on Line 1, resending.\n";
    const struct {
        const char *what;
        std::vector<int> statuses; // after the prompt, the sync's and the identifier's ACKs
        std::vector<int> waiting;  // what is there before each sending
        std::vector<std::string> records; // the record lines sent, in order
        std::vector<int> waits;    // the time-outs of the status reads, the last line's check included
        std::string message;       // "" for success
    } cases[] = {
        {"in time", {0x06, 0x06, -1}, {}, {rec1, rec2}, {wait1, wait2, late}, ""},
        {"late, within the second", {-1, 0x06, 0x06, -1}, {}, {rec1, rec2}, {wait1, late, wait2, late}, ""},
        {"late, a complaint", {-1, 0x12, 0x06, 0x06, -1}, {}, {rec1, rec1, rec2},
         {wait1, late, wait1, wait2, late},
         "\n\a\aError: Firmware updating error: bad record checksum on Line 1, resending.\n"},
        {"no answer at all", {-1, -1, 0x06, 0x06, -1}, {}, {rec1, rec1, rec2}, {wait1, late, wait1, wait2, late},
         timed_out},
        {"a status there before the second line", {0x06}, {-1, 0x06}, {rec1}, {wait1},
         "\n\a\aError: Firmware updating error: unexpected status (0x06) before Line 2- aborting!\n"},
        {"a status after the last line", {0x06, 0x06, 0x18}, {}, {rec1, rec2}, {wait1, wait2, late},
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
        if (c.message != timed_out) {
            EXPECT_EQ(out.find("timed out"), std::string::npos) << c.what;
        }
        EXPECT_EQ(fake_closes, 1) << c.what;
    }
}

} // namespace
