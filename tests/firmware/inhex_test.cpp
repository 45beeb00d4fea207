/*
 * Unit tests for the Intel HEX firmware checks. hex_field reads a signed hexadecimal field of
 * bounded width, and inhex_sum adds a text's two-character fields modulo 256. fw_read_line splits
 * a stream into pieces without their line ends, and inhexverify reads a whole stream, returning
 * its record count or a negative code while printing a message to stdout. verify_text writes each
 * case to a tmpfile and captures what inhexverify prints, so a case compares both the result and
 * the message. One test feeds a fopencookie stream whose reads fail after the first, and the last
 * reads the sample file under DZ_EXAMPLES.
 */
#include "firmware/inhex.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

TEST(HexField, TwoCharacterReadings)
{
    struct Case {
        const char *text;
        int width;
        int value;
    };
    // Leading blanks and a sign come first, and an 0x prefix is skipped. Reading stops at the
    // first non-hex character or at the width, so "123" at width 2 gives 0x12, "G1" gives 0, and
    // width 0 reads nothing.
    const Case cases[] = {
        {"7F", 2, 127}, {"a0", 2, 160}, {" 5", 2, 5},  {"5 ", 2, 5},   {"+1", 2, 1},
        {"-1", 2, -1},  {"1G", 2, 1},   {"G1", 2, 0},  {"0x", 2, 0},   {"\t5", 2, 5},
        {"ff", 2, 255}, {"123", 2, 0x12}, {"1", 2, 1}, {"", 2, 0},     {"7F", 0, 0},
        {"7F", 1, 7},   {"0x1F", 4, 31}, {"-0x10", 5, -16},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex_field(c.text, c.width), c.value) << '"' << c.text << "\" width " << c.width;
    // A null text reads as 0 rather than failing.
    EXPECT_EQ(hex_field(nullptr, 2), 0);
}

TEST(InhexSum, AddsTwoCharacterFieldsModulo256)
{
    // A sound record sums to zero: 00+00+00+01+FF is 0x100, which wraps to 0.
    EXPECT_EQ(inhex_sum("00000001FF"), 0);
    // 04+00+10+00+12+34+56+78+00 is 296, and 296 minus 256 leaves 0x28, the value the bad-sum case
    // prints.
    EXPECT_EQ(inhex_sum("040010001234567800"), 0x28);
    // The whole text is one field worth -1, which wraps to 0xFF.
    EXPECT_EQ(inhex_sum("-1"), 0xFF);
    // The fields are 0x12 and 0x3, giving 0x15.
    EXPECT_EQ(inhex_sum("123"), 0x15); // a last single character is a field of its own
    EXPECT_EQ(inhex_sum(""), 0);
    EXPECT_EQ(inhex_sum(nullptr), 0);
}

// ":81000000" then 128 zero bytes: 129 declared, 128 present.
std::string long_record(int data_chars, const char *tail)
{
    // With 258 zeros and "7F" the line has 9+258+2 = 269 characters, exactly 2*129+11, so only the
    // 128-byte limit refuses it. With 256 zeros and "7F0" it has 268 characters, one short, so the
    // length check refuses it first.
    return ":81000000" + std::string(static_cast<size_t>(data_chars), '0') + tail;
}

// what labels a failing case; result and message are the expected return and the exact stdout.
struct FileCase {
    const char *what;
    std::string text;
    int result;
    const char *message;
};

// The write leaves the position at the end of the file, so every case also relies on inhexverify
// rewinding. The value 1000 matches no expected result, so a missing temporary file fails every
// case.
int verify_text(const std::string &text, std::string &out)
{
    FILE *f = std::tmpfile();
    if (f == nullptr)
        return 1000;
    std::fwrite(text.data(), 1, text.size(), f);
    testing::internal::CaptureStdout();
    int r = inhexverify(f);
    out = testing::internal::GetCapturedStdout();
    std::fclose(f);
    return r;
}

// The sum reads two digits at once where it can: every pair of characters,
// and every character followed by the end, must count as hex_field reads it.
TEST(InhexSum, EveryPairAsHexFieldReadsIt)
{
    // a starts at 1 because a zero first byte would end the string at once. b = 0 covers one
    // character followed by the end. The cast makes the comparison modulo 256, as the sum is.
    for (int a = 1; a < 256; a++)
        for (int b = 0; b < 256; b++) {
            const char text[3] = {static_cast<char>(a), static_cast<char>(b), '\0'};
            ASSERT_EQ(inhex_sum(text), static_cast<uint8_t>(hex_field(text, 2))) << a << ' ' << b;
        }
}

TEST(Inhexverify, FilesAndLines)
{
    // Each case gives the record count or code with its exact message. Data records pass at
    // offsets 0x10, 0x18 and 0x1c but not 0x12, while a type 04 record passes at any offset. Line
    // numbers count blank and comment lines, and each further 511-character piece of a long line
    // counts as one more line.
    const FileCase cases[] = {
        {"end record alone", ":00000001FF\n", 1, ""},
        {"no final newline", ":00000001FF", 1, ""},
        {"aligned data", ":0400100012345678D8\n", 1, ""},
        {"offset 0x12", ":0400120012345678D6\n", -6,
         "\a\aError: data record offset boundary error for line 1 in Firmware file!\n"},
        {"lower case, offset 0x1c", ":04001c0001020304d6\n", 1, ""},
        {"offset 0x18", ":0400180001020304da\n", 1, ""},
        {"type 04 on any offset", ":020000040001F9\n", 1, ""},
        {"bad sum", ":040010001234567800\n", -2,
         "\a\aError: checksum mismatch (0x28) for line 1 in Firmware file!\n"},
        {"type 06", ":00000006FA\n", -3, "\a\aError: invalid type (06) for line 1 in Firmware file!\n"},
        {"type 10", ":00000010F0\n", -3, "\a\aError: invalid type (10) for line 1 in Firmware file!\n"},
        {"sum tested before type", ":00000006FF\n", -2,
         "\a\aError: checksum mismatch (0x05) for line 1 in Firmware file!\n"},
        {"129 data bytes", long_record(258, "7F") + "\n", -5,
         "\a\aError: record length > 128 (129) for line 1 in Firmware file!\n"},
        {"129 declared, one character short", long_record(256, "7F0") + "\n", -4,
         "\a\aError: invalid record length (129) for line 1 in Firmware file!\n"},
        {"128 data bytes", ":80000000" + std::string(256, '0') + "80\n", 1, ""},
        {"trailing blanks", ":00000001FF  \n", -4,
         "\a\aError: invalid record length (0) for line 1 in Firmware file!\n"},
        {"too short for a type", ":\n", -4,
         "\a\aError: invalid record length (0) for line 1 in Firmware file!\n"},
        {"comments only", "; firmware\n\nnothing here\n", -7, "\a\aError: Firmware file is empty!\n"},
        {"empty file", "", -7, "\a\aError: Firmware file is empty!\n"},
        {"comment before a record", "; built today\n:040010001234567800\n", -2,
         "\a\aError: checksum mismatch (0x28) for line 2 in Firmware file!\n"},
        {"blank lines count", "\n\n:00000006FA\n", -3,
         "\a\aError: invalid type (06) for line 3 in Firmware file!\n"},
        {"records counted, comments not", "; a\n:020000040001F9\n:0400100012345678D8\n\n:00000001FF\n", 3, ""},
        {"CR LF line ends", ":020000040001F9\r\n:0400100012345678D8\r\n:00000001FF\r\n", 3, ""},
        {"stops at the first bad line", ":00000006FA\n:040010001234567800\n", -3,
         "\a\aError: invalid type (06) for line 1 in Firmware file!\n"},
        // 511 characters per read: the rest of a long line is a line of its own.
        {"long line in pieces", std::string(511, 'x') + ":00000006FA\n", -3,
         "\a\aError: invalid type (06) for line 2 in Firmware file!\n"},
        {"long comment then record", std::string(600, ';') + "\n:00000006FA\n", -3,
         "\a\aError: invalid type (06) for line 3 in Firmware file!\n"},
        // A NUL byte ends no line and hides nothing, wherever it stands.
        {"NUL before a record", ":00000001FF\n" + std::string(1, '\0') + ":00000006FA\n", -9,
         "\a\aError: NUL byte for line 2 in Firmware file!\n"},
        {"NUL after a sound record", ":0400100012345678D8" + std::string(1, '\0') + "garbage\n", -9,
         "\a\aError: NUL byte for line 1 in Firmware file!\n"},
        {"NUL in a comment", "; built" + std::string(1, '\0') + "\n:00000001FF\n", -9,
         "\a\aError: NUL byte for line 1 in Firmware file!\n"},
        {"NUL tested before the sum", ":040010001234567800" + std::string(1, '\0') + "\n", -9,
         "\a\aError: NUL byte for line 1 in Firmware file!\n"},
    };
    for (const FileCase &c : cases) {
        std::string out;
        EXPECT_EQ(verify_text(c.text, out), c.result) << c.what;
        EXPECT_EQ(out, c.message) << c.what;
    }
}

// A null stream gives -1 and a message naming the function, without the two bell characters the
// file errors start with.
TEST(Inhexverify, NullFile)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(inhexverify(nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "inhexverify: Error: param fp is invalid\n");
}

TEST(Inhexverify, RewindsFirst)
{
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // fputs leaves the position after the record, so a count of 1 shows the stream was read from
    // its start.
    std::fputs(":00000001FF\n", f); // position at the end
    testing::internal::CaptureStdout();
    EXPECT_EQ(inhexverify(f), 1);
    // The output is not checked, but the capture must still be ended.
    testing::internal::GetCapturedStdout();
    std::fclose(f);
}

// A file whose reads fail after the first line: a failure, never a success.
ssize_t failing_read(void *cookie, char *buf, size_t size)
{
    // The cookie counts calls. The first returns the end record and every later call fails with
    // EIO.
    int &calls = *static_cast<int *>(cookie);
    if (calls++ > 0) {
        errno = EIO;
        return -1;
    }
    const char text[] = ":00000001FF\n";
    size_t n = std::min(size, sizeof text - 1);
    std::memcpy(buf, text, n);
    return static_cast<ssize_t>(n);
}

// Only a seek to position 0 succeeds, which lets inhexverify rewind the stream.
int failing_seek(void *, off64_t *pos, int) { return *pos == 0 ? 0 : -1; }

TEST(Inhexverify, ReadErrorPartwayFails)
{
    int calls = 0;
    // Only read and seek are given, so the stream is read-only.
    cookie_io_functions_t io{failing_read, nullptr, failing_seek, nullptr};
    FILE *f = fopencookie(&calls, "r", io);
    ASSERT_NE(f, nullptr);
    testing::internal::CaptureStdout();
    int r = inhexverify(f);
    std::string out = testing::internal::GetCapturedStdout();
    std::fclose(f);
    // The record read before the failure must not turn the result into a count of 1.
    EXPECT_EQ(r, -8);
    EXPECT_EQ(out, std::string("\a\aError: cannot read the Firmware file after line 1: ") + std::strerror(EIO) + "\n");
}

TEST(FwReadLine, LineEnds)
{
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // The lines are "ab" (CR LF), "cd" (LF), an empty line (CR LF), and "ef\rgh", whose lone CR
    // mid-line stays. Then come 510 y's before CR LF, then 510 z's and a CR followed by "k", and
    // finally "last" with a CR at the end of the file.
    const std::string text =
        "ab\r\ncd\n\r\nef\rgh\n" + std::string(510, 'y') + "\r\n" + std::string(510, 'z') + "\rk\nlast\r";
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    char line[fw_line_size];
    const char *want[] = {"ab", "cd", "", "ef\rgh"};
    for (const char *w : want) {
        ASSERT_EQ(fw_read_line(f, line), static_cast<int>(std::strlen(w)));
        EXPECT_STREQ(line, w);
    }
    // 510 characters and CR LF: one line, as 510 characters and LF would be.
    ASSERT_EQ(fw_read_line(f, line), 510);
    // A piece that ends on a CR not followed by LF keeps it, and what follows is read next.
    ASSERT_EQ(fw_read_line(f, line), 511);
    EXPECT_EQ(line[510], '\r');
    // The "k" after the kept CR starts a piece of its own.
    ASSERT_EQ(fw_read_line(f, line), 1);
    EXPECT_STREQ(line, "k");
    EXPECT_EQ(fw_read_line(f, line), 4);
    // A CR just before the end of the stream is dropped like a line end.
    EXPECT_STREQ(line, "last");
    // The end of the stream returns -1.
    EXPECT_EQ(fw_read_line(f, line), -1);
    std::fclose(f);
}

} // namespace

namespace {

TEST(Inhexverify, ExampleFirmwareFile)
{
    // DZ_EXAMPLES must expand to a string literal, since it is joined with the name.
    FILE *f = std::fopen(DZ_EXAMPLES "/firmware.hex", "r");
    ASSERT_NE(f, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(inhexverify(f), 108); // every one of its 108 lines is a record
    // A sound file prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    std::fclose(f);
}

} // namespace
