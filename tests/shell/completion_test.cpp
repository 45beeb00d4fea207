#include "shell/completion.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A working folder of a few files, and COM ports of which only some lead to
// a device: COM2 and COM7 to /dev/null, the rest nowhere.
class Completion : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dz-completion-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        old = fs::current_path();
        fs::current_path(dir);
        for (const char *name : {"station.cfg", "station old.cfg", "filters.rules", "notes.txt", "fw-2.1b.HEX",
                                 "fw-2.1a.hex", "boot.ihx", ".hidden", "sub dir/inner.cfg", "sub dir/inner.txt",
                                 "logs/today.txt"}) {
            fs::create_directories(fs::path(name).parent_path().empty() ? "." : fs::path(name).parent_path());
            std::ofstream(name) << "x\n";
        }
        for (int n = 1; n <= 20; n++) {
            std::string var = "DIRIDUZEDE_COM" + std::to_string(n);
            setenv(var.c_str(), n == 2 || n == 7 ? "/dev/null" : "/nonexistent/dz-port", 1);
        }
    }
    void TearDown() override
    {
        fs::current_path(old);
        fs::remove_all(dir);
        for (int n = 1; n <= 20; n++)
            unsetenv(("DIRIDUZEDE_COM" + std::to_string(n)).c_str());
    }
    fs::path dir, old;
};

struct Case {
    const char *line;
    int word_start;
    const char *words; // the candidates in order, blank-separated ("|" where a name holds a blank)
    bool blank_after;
};

std::string joined(const completion_list &list)
{
    std::string out;
    for (int i = 0; i < list.count; i++) {
        std::string w = list.words[i];
        for (char &c : w)
            if (c == ' ')
                c = '|';
        out += (i ? " " : "") + w;
    }
    return out;
}

TEST_F(Completion, CandidatesByThePlaceOfTheWord)
{
    const Case cases[] = {
        // The command word: names of the table, in any case, in its order.
        {"", 0, "help angles baud configure dconfigure rules drules connect disconnect download firmware exit quit x",
         true},
        {"co", 0, "configure connect", true},
        {"  CONF", 2, "configure", true},
        {"d", 0, "dconfigure drules disconnect download", true},
        {"zz", 0, "", true},
        {".", 0, "", true},
        {". co", 2, "", true},
        // File names: the blank belongs to the name, commas and tabs do not.
        // The files of the command's kind and the folders, every file where
        // none of that kind begins as typed.
        {"configure st", 10, "station|old.cfg station.cfg", false},
        {"conf station|", 5, "station|old.cfg", false},
        {"configure ", 10, "station|old.cfg station.cfg logs/ sub|dir/", false},
        {"rules,\tfi", 7, "filters.rules", false},
        {"rules ", 6, "filters.rules logs/ sub|dir/", false},
        {"rules n", 6, "notes.txt", false},
        {"rules .h", 6, ".hidden", false},
        {"configure sub dir/", 10, "sub|dir/inner.cfg", false},
        {"configure logs/", 10, "logs/today.txt", false},
        {"configure nowhere/x", 10, "", false},
        {"c st", 2, "", true}, // ambiguous command: nothing
        // Ports whose device is there, then rates or files.
        {"connect ", 8, "2 7", true},
        {"connect 7", 8, "7", true},
        {"connect co", 8, "com2 com7", true},
        {"connect CO", 8, "COm2 COm7", true},
        {"connect 2 ", 10, "4800 9600 19200 38400 57600", true},
        {"connect 2,3", 10, "38400", true},
        {"connect 2 9600 ", 15, "", true},
        {"baud ", 5, "4800 9600 19200 38400 57600", true},
        {"baud 1", 5, "19200", true},
        {"baud 19200 ", 11, "", true},
        {"firmware ", 9, "2 7", true},
        {"firmware 2 ", 11, "boot.ihx fw-2.1a.hex fw-2.1b.HEX logs/ sub|dir/", false},
        {"firmware 2 f", 11, "fw-2.1a.hex fw-2.1b.HEX", false},
        {"firmware com7,\tfw", 15, "fw-2.1a.hex fw-2.1b.HEX", false},
        {"firmware 2 s", 11, "station|old.cfg station.cfg sub|dir/", false},
        // Commands without arguments take no completion.
        {"dconfigure ", 11, "", true},
        {"download x", 9, "", true},
    };
    static completion_list list;
    for (const Case &c : cases) {
        std::string line = c.line;
        for (char &ch : line)
            if (ch == '|')
                ch = ' ';
        list.count = -1;
        complete_command_line(line.c_str(), &list);
        EXPECT_EQ(joined(list), c.words) << c.line;
        if (list.count > 0) {
            EXPECT_EQ(list.word_start, c.word_start) << c.line;
            EXPECT_EQ(list.blank_after, c.blank_after) << c.line;
        }
    }
}

TEST(CompletionCommon, SharedLeadingPart)
{
    static completion_list list;
    list = {};
    char out[completion_size];
    EXPECT_EQ(completion_common(&list, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    completion_add(&list, "configure");
    completion_add(&list, "connect");
    EXPECT_EQ(completion_common(&list, out, sizeof out), 3);
    EXPECT_STREQ(out, "con");
    list = {};
    completion_add(&list, "Fw.hex");
    completion_add(&list, "fw.HEX");
    EXPECT_EQ(completion_common(&list, out, sizeof out), 0);
    list.fold_case = true;
    EXPECT_EQ(completion_common(&list, out, sizeof out), 6);
    EXPECT_STREQ(out, "Fw.hex");
    // Full: the rest is not taken.
    list = {};
    for (int i = 0; i < completion_max; i++)
        EXPECT_TRUE(completion_add(&list, "a"));
    EXPECT_FALSE(completion_add(&list, "a"));
    list = {};
    EXPECT_FALSE(completion_add(&list, std::string(completion_size, 'a').c_str()));
    EXPECT_EQ(list.count, 0);
}

} // namespace
