/*
 * Unit tests for the console helpers: COM port numbers, splitting words, case-blind prefix
 * matching, int parsing in three modes, a configuration line's words and comment, print_msg's
 * count, whole-line console input, and escaping text for display. Most tests walk a table of
 * inputs and expected results, naming the input on failure. Several functions keep state between
 * calls: next_word resumes where words_begin or its last call left off, line_word reads the global
 * line_buf after line_words_begin, and shown hands out buffers of its own, governed by the global
 * shown_escaped. ReadCommandLine points stdin at a temporary file and restores it after each case.
 */
#include "ground/console.h"
#include "ground/lines.h"
#include "ground/shown.h"
#include "ground/state.h"
#include "ground/words.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct PortCase {
    const char *word;
    int port; // 0: refused
};

TEST(PortNumberArg, ReadsNumbersAndComPrefix)
{
    // Ports run from 1 to 20. A com prefix in any case, leading zeros, a blank or a plus sign are
    // accepted, and trailing text is ignored, so "12abc" gives 12. A minus sign, a number outside
    // the range or one that overflows is refused.
    const PortCase cases[] = {
        {"3", 3},      {"com3", 3},   {"COM3", 3},  {"Com03", 3},  {"20", 20},   {"1", 1},
        {" 7", 7},     {"+4", 4},     {"12abc", 12}, {"com 5", 5}, {"cOm20", 20},
        {"com", 0},    {"0", 0},      {"com21", 0}, {"port3", 0},  {"21", 0},    {"-3", 0},
        {"com0", 0},   {"", 0},       {"com-2", 0}, {"99999999999999999999", 0},
    };
    for (const PortCase &c : cases) {
        testing::internal::CaptureStdout();
        int got = port_number_arg(c.word);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(got, c.port) << c.word;
        // A refused word is echoed in the message, and an accepted one prints nothing.
        if (c.port == 0) {
            EXPECT_EQ(out, std::string("\a\aError: invalid COM port number (1..20): ") + c.word + "\n");
        } else {
            EXPECT_EQ(out, "") << c.word;
        }
    }
}

TEST(NextWord, RemembersItsPlaceAndTakesEachCallsDelimiters)
{
    char line[] = ",, configure  my file.txt,rest\tmore";
    words_begin(line);
    // The first call skips ",, " and stops at the blank after "configure". Each call uses only the
    // delimiters it is given.
    EXPECT_STREQ(next_word(", \t"), "configure");
    // Blanks are no delimiter here, so the second blank starts the name.
    EXPECT_STREQ(next_word(",\t"), " my file.txt");
    EXPECT_STREQ(next_word(",\t"), "rest");
    EXPECT_STREQ(next_word(",\t"), "more");
    // Past the end, each later call keeps returning nullptr.
    EXPECT_EQ(next_word(",\t"), nullptr);
    EXPECT_EQ(next_word(",\t"), nullptr);

    // A text made only of delimiters yields no word.
    char blanks[] = " ,\t, ";
    words_begin(blanks);
    EXPECT_EQ(next_word(", \t"), nullptr);
}

struct PrefixCase {
    const char *word;
    const char *name;
    bool matches;
};

TEST(PrefixMatches, LeadingPartInAnyCaseAsciiOnly)
{
    // An empty word matches any name, and a word longer than the name never does. '[' and '{'
    // differ by 0x20 as the cases of a letter do, but they are not letters, so they are not
    // folded; the same holds for '@' and '`'.
    const PrefixCase cases[] = {
        {"conf", "configure", true}, {"CONFIGURE", "configure", true}, {"", "call", true},
        {"configures", "configure", false}, {"cx", "call", false}, {"Cal", "call", true},
        // Bytes above 0x7F are not letters: no case folding for them.
        {"\xc9", "\xe9", false}, {"\xe9", "\xe9", true},
        {"[", "{", false}, {"@", "`", false},
    };
    for (const PrefixCase &c : cases)
        EXPECT_EQ(prefix_matches(c.word, c.name), c.matches) << c.word << " / " << c.name;
}

struct IntCase {
    const char *text;
    int how;
    int value;
};

// The configuration reader skips blanks and \v \f before a number; the rules
// reader's SSID takes none of them. Both hold at an int's limits.
TEST(ReadInt, SignsBasesLimitsAndLeadingSpaces)
{
    // int_decimal takes no leading white space. int_skip_blanks skips blanks, tabs, \v and \f but
    // not \n. int_prefixed reads 0x as hexadecimal and a leading 0 as octal, stopping at a 9, so
    // "019" gives 1. Values beyond an int clamp to INT_MAX or INT_MIN.
    const IntCase cases[] = {
        {"42", int_decimal, 42},
        {"-7x", int_decimal, -7},
        {"+15", int_decimal, 15},
        {"", int_decimal, 0},
        {"abc", int_decimal, 0},
        {"\v5", int_decimal, 0},
        {"\f5", int_decimal, 0},
        {" 5", int_decimal, 0},
        {"\v5", int_skip_blanks, 5},
        {"\f 5", int_skip_blanks, 5},
        {" \t-5", int_skip_blanks, -5},
        {"\n5", int_skip_blanks, 0},
        {"0x1F", int_prefixed, 31},
        {"0X1f", int_prefixed, 31},
        {"0x", int_prefixed, 0},
        {"0xg", int_prefixed, 0},
        {"017", int_prefixed, 15},
        {"019", int_prefixed, 1},
        {"017", int_decimal, 17},
        {"0x1F", int_decimal, 0},
        {"99999999999", int_decimal, INT_MAX},
        {"-99999999999", int_decimal, INT_MIN},
        {"0xFFFFFFFFFF", int_prefixed, INT_MAX},
    };
    for (const IntCase &c : cases)
        EXPECT_EQ(read_int(c.text, c.how), c.value) << '"' << c.text << "\" how " << c.how;
}

TEST(LineWords, CommentPositionAndWordsAfterIt)
{
    std::snprintf(line_buf, sizeof line_buf, "%s", "call N0CALL ; old");
    line_words_begin();
    // The ';' stands at index 12 of "call N0CALL ; old".
    EXPECT_EQ(line_comment_at, 12);
    char *w = line_word(" \t,");
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w, "call");
    EXPECT_FALSE(after_comment(w));
    w = line_word(" \t,");
    EXPECT_STREQ(w, "N0CALL");
    EXPECT_FALSE(after_comment(w));
    w = line_word(" \t,");
    EXPECT_STREQ(w, ";");
    EXPECT_FALSE(after_comment(w)); // the comment character itself is not after it
    w = line_word(" \t,");
    EXPECT_STREQ(w, "old");
    EXPECT_TRUE(after_comment(w));
    EXPECT_EQ(line_word(" \t,"), nullptr);

    std::snprintf(line_buf, sizeof line_buf, "%s", "ssid 5");
    line_words_begin();
    // A line without ';' reports no_comment, so no word counts as after a comment.
    EXPECT_EQ(line_comment_at, no_comment);
    line_word(" ");
    EXPECT_FALSE(after_comment(line_word(" ")));
}

TEST(PrintMsg, ReturnsTheCountAndWritesLongTextsWhole)
{
    const std::string long_text(3000, 'z');
    // An empty text and a 3000-character one check that nothing is cut. The count is the text plus
    // "<", ">" and the newline, hence size + 3.
    for (const std::string &s : {std::string("Connected 9600"), std::string(), long_text}) {
        testing::internal::CaptureStdout();
        int n = print_msg("<%s>\n", s.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "<" + s + ">\n");
        EXPECT_EQ(n, static_cast<int>(s.size() + 3));
    }
}

// Lines as the prompt and the questions take them: whole, or not at all.
TEST(ReadCommandLine, WholeLinesOrARefusal)
{
    const std::string c255(255, 'c');
    struct Read {
        int result;
        std::string text; // for a line
    };
    // A line of 255 characters is taken, with a CR before its LF dropped. A 256th character
    // refuses the whole line, and the reader skips past its LF, so the next read gives "next". A
    // NUL anywhere refuses its line the same way.
    const struct {
        std::string input;
        std::vector<Read> reads;
    } cases[] = {
        {"help\nx", {{console_line, "help"}, {console_line, "x"}, {console_end, ""}}},
        {"a\r\n\n", {{console_line, "a"}, {console_line, ""}}},
        {c255 + "\n", {{console_line, c255}, {console_end, ""}}},
        {c255 + "\r\n", {{console_line, c255}, {console_end, ""}}},
        {c255.substr(1) + "\r\nx\n", {{console_line, c255.substr(1)}, {console_line, "x"}}},
        {c255, {{console_line, c255}, {console_end, ""}}},
        // Whatever follows the first 255 characters before the line feed refuses it.
        {c255 + "x\nnext\n", {{console_too_long, ""}, {console_line, "next"}}},
        {c255 + "\rx\r\nnext\n", {{console_too_long, ""}, {console_line, "next"}}},
        {c255 + std::string(500, 'x') + "exit\nnext\n", {{console_too_long, ""}, {console_line, "next"}}},
        {c255 + "x", {{console_too_long, ""}, {console_end, ""}}},
        {std::string("x\0garbage\nnext\n", 15), {{console_nul_byte, ""}, {console_line, "next"}}},
        {std::string("\0\n", 2), {{console_nul_byte, ""}, {console_end, ""}}},
        {std::string("x\0", 2), {{console_nul_byte, ""}, {console_end, ""}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        std::FILE *input = std::tmpfile();
        ASSERT_NE(input, nullptr);
        std::fwrite(c.input.data(), 1, c.input.size(), input);
        std::rewind(input);
        std::FILE *console = stdin;
        // stdin is put back after each case, so later tests read the real input.
        stdin = input;
        for (const Read &r : c.reads) {
            char buf[cmd_line_size];
            EXPECT_EQ(read_command_line(buf, sizeof buf), r.result);
            if (r.result == console_line) {
                EXPECT_EQ(std::string(buf), r.text);
            }
        }
        stdin = console;
        std::fclose(input);
    }
}

TEST(Shown, EscapesControlCharactersAndBrokenUtf8)
{
    const struct {
        const char *text;
        const char *out; // nullptr: the text itself, not a copy
    } cases[] = {
        {"help", nullptr},
        {"C:\\dz\\my station.cfg", nullptr}, // a backslash stays
        {"call\tn0call", nullptr},
        {"h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x93\xa1", nullptr}, // UTF-8 of two, three and four bytes
        {"\x1b[2Jhelp", "\\e[2Jhelp"},
        {"\a\b\f\n\r\v", "\\a\\b\\f\\n\\r\\v"},
        {"\x01x\x1f\x7f", "\\x01x\\x1f\\x7f"},
        {"\xff", "\\xff"},
        {"a\xc3", "a\\xc3"},                     // a sequence cut short
        {"\xc3(", "\\xc3("},
        {"\xc2\x9b" "1m", "\\xc2\\x9b1m"},       // U+009B, a C1 control
        {"\xc0\xaf", "\\xc0\\xaf"},              // an overlong form
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},     // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // above U+10FFFF
    };
    // With escaping on, ESC shows as \e and the named C escapes as their letters. Other control
    // bytes, DEL, C1 controls and each byte of malformed UTF-8 (cut short, overlong, surrogate, or
    // above U+10FFFF) show as \xNN, while tabs and valid UTF-8 stay.
    shown_escaped = true;
    for (const auto &c : cases) {
        const char *got = shown(c.text);
        // A text needing no escape comes back as the same pointer, not a copy.
        if (c.out == nullptr)
            EXPECT_EQ(got, c.text) << c.text;
        else
            EXPECT_STREQ(got, c.out);
    }

    // Several at once in one message, each in its own buffer.
    const char *a = shown("\x01");
    // Each call fills its own buffer, so a and b both stay valid while both are in use.
    const char *b = shown("\x02");
    // Only the first 3 bytes are taken, "ab" and ESC. The next line shows that a zero byte within
    // the length ends the text early.
    const char *p = shown_part("ab\x1b" "cd", 3);
    EXPECT_STREQ(a, "\\x01");
    EXPECT_STREQ(b, "\\x02");
    EXPECT_STREQ(p, "ab\\e");
    EXPECT_STREQ(shown_part("ab\0cd", 5), "ab");

    // A text too long for its buffer is cut, and says so.
    const std::string many(1000, '\x01');
    // The 1000 control bytes would need 4000 characters, so the result is cut below shown_size and
    // ends in "...".
    std::string cut = shown(many.c_str());
    EXPECT_LT(cut.size(), static_cast<size_t>(shown_size));
    EXPECT_EQ(cut.substr(0, 8), "\\x01\\x01");
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");

    // Off, every byte goes out as it is.
    shown_escaped = false;
    const char *raw = "\x1b[2J\xff";
    // With escaping off the pointer itself comes back. shown_part still copies only the first 4
    // bytes.
    EXPECT_EQ(shown(raw), raw);
    EXPECT_STREQ(shown_part("\x1b[2Jhelp", 4), "\x1b[2J");
}

} // namespace
