/*
 * Checks the command layer through its globals: match_command resolves a word to a cmd_table row
 * by case-blind prefix, command_code takes the first word of cmd_line and prints refusals, and
 * take_command_line runs a whole line and reports a cmd_result. Each case fills cmd_line before
 * the call, because these functions read that buffer and take no argument. The table checks tie
 * cmd_table to fail_table.
 */
#include "shell/commands.h"
#include "shell/prompt.h"

#include "ground/state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct MatchCase {
    const char *word;
    const char *name; // nullptr: unknown, "?ambiguous": ambiguous
};

TEST(MatchCommand, UnambiguousPrefixOverAllRows)
{
    // A prefix shared by two names, such as "c" for configure and connect, gives -2. A word longer
    // than every name it starts like, such as "configures", gives -1.
    const MatchCase cases[] = {
        {"help", "help"},       {"HELP", "help"},     {"h", "help"},          {"?", "?"},
        {".", "."},             {"a", "angles"},      {"b", "baud"},          {"conf", "configure"},
        {"conn", "connect"},    {"dc", "dconfigure"}, {"dr", "drules"},       {"di", "disconnect"},
        {"do", "download"},     {"r", "rules"},       {"f", "firmware"},      {"e", "exit"},
        {"q", "quit"},          {"x", "x"},           {"DISCONNECT", "disconnect"},
        {"c", "?ambiguous"},    {"co", "?ambiguous"}, {"con", "?ambiguous"},  {"d", "?ambiguous"},
        {"xx", nullptr},        {"helpme", nullptr},  {"configures", nullptr}, {"z", nullptr},
    };
    for (const MatchCase &c : cases) {
        int row = match_command(c.word);
        if (c.name == nullptr) {
            EXPECT_EQ(row, -1) << c.word;
        } else if (std::strcmp(c.name, "?ambiguous") == 0) {
            EXPECT_EQ(row, -2) << c.word;
        } else {
            // The row is -1 or -2 when the word misses, so this stops the case before that value
            // indexes cmd_table.
            ASSERT_GE(row, 0) << c.word;
            EXPECT_STREQ(cmd_table[row].name, c.name) << c.word;
        }
    }
}

TEST(CommandCode, GivesTheMatchedCodeAndReportsTheRest)
{
    struct Case {
        const char *line;
        int code;          // code_none or code_refused: nothing to dispatch
        const char *output;
    } cases[] = {
        {"drules", code_drules, ""},
        {"  ,Conn com1", code_connect, ""},
        {" .", code_repeat, ""},
        {"c 1", code_refused, "\a\aError: ambiguous command: c\n"},
        {"xx", code_refused, "\a\aError: unknown command: xx\n"},
        {" , \t", code_none, ""},
    };
    for (const Case &c : cases) {
        // snprintf truncates to the buffer and always terminates it, so a case line never overruns
        // cmd_line.
        std::snprintf(cmd_line, sizeof cmd_line, "%s", c.line);
        testing::internal::CaptureStdout();
        // Leading blanks, commas and tabs are skipped before the word, as the cases "  ,Conn com1"
        // and " , \t" show.
        int code = command_code();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.line;
        EXPECT_EQ(code, c.code) << c.line;
    }
}

TEST(CommandTable, NoNameIsAPrefixOfAnother)
{
    for (int i = 0; i < cmd_count; i++)
        for (int j = 0; j < cmd_count; j++)
            if (i != j) {
                // Only as many characters as name i holds are compared, so two equal names fail
                // too. With no name a prefix of another, a fully typed name never comes out
                // ambiguous.
                EXPECT_NE(std::strncmp(cmd_table[i].name, cmd_table[j].name, std::strlen(cmd_table[i].name)), 0)
                    << cmd_table[i].name << " / " << cmd_table[j].name;
            }
}

// What each line comes to for the loop, with no file, port or device at hand:
// the refusals fail, the commands that never fail go on.
TEST(CommandResult, FailuresAsTheTableSays)
{
    const struct {
        const char *line;
        cmd_result result;
    } cases[] = {
        {"help", cmd_go_on},           {"?", cmd_go_on},
        {"angles", cmd_go_on},         {"dconfigure", cmd_go_on},
        {"drules", cmd_go_on},         {"disconnect", cmd_go_on}, // "not Connected!" all the same
        {"", cmd_go_on},               {" ,\t", cmd_go_on},
        {"configure", cmd_failed},     {"configure no such.cfg", cmd_failed},
        {"rules", cmd_failed},         {"rules no such.rules", cmd_failed},
        {"connect", cmd_failed},       {"connect 21", cmd_failed},
        {"connect 1 1234", cmd_failed}, {"baud 9600", cmd_failed},
        {"download", cmd_failed},      {"firmware 1", cmd_failed},
        {"firmware", cmd_failed},      {"xyz", cmd_failed},
        {"c 1", cmd_failed},           {" .", cmd_failed},
        {"x", cmd_end_run},            {"QUIT", cmd_end_run},
    };
    for (const auto &c : cases) {
        std::snprintf(cmd_line, sizeof cmd_line, "%s", c.line);
        testing::internal::CaptureStdout();
        cmd_result got = take_command_line();
        // The messages are captured only to keep them off the test output; just the result is
        // checked.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(got, c.result) << c.line;
    }
}

TEST(CommandResult, EveryCommandHasARowOfTheFailureTable)
{
    for (const cmd_row &row : cmd_table) {
        if (row.code == code_repeat)
            continue;
        int found = 0;
        // Summing every match rather than stopping at the first makes a duplicate row count as 2,
        // so it fails as surely as a missing one.
        for (int i = 0; i < fail_rows; i++)
            found += fail_table[i].code == row.code;
        EXPECT_EQ(found, 1) << row.name;
    }
}

} // namespace
