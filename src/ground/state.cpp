/*
 * Holds the state flags and command buffers, and parses arguments that several commands share.
 * next_word() cuts words out of the text in place, starting from the cursor that words_begin()
 * last set. Each new text therefore needs words_begin() before its first next_word().
 */
#include "ground/state.h"

#include "ground/console.h"
#include "ground/shown.h"
#include "ground/words.h"

#include <climits>
#include <cstdlib>

int connected;
int conf_processed;
int rules_processed;

char cmd_line[cmd_line_size];
char last_cmd[cmd_line_size];

namespace {

word_cursor cmd_words;

} // namespace

void words_begin(char *text) { cmd_words.pos = text; }

char *next_word(const char *delimiters) { return split_word(cmd_words, delimiters); }

bool is_device_baud(int rate)
{
    for (int b : device_bauds)
        if (b == rate)
            return true;
    return false;
}

int rate_arg(const char *word)
{
    // A long result is clamped, so "99999999999" gives INT_MAX. A word with no digits gives 0,
    // which is_device_baud() refuses.
    long rate = std::strtol(word, nullptr, 10);
    return rate > INT_MAX ? INT_MAX : rate < INT_MIN ? INT_MIN : static_cast<int>(rate);
}

int next_port_number(const char *missing)
{
    const char *word = next_word(", \t");
    if (word == nullptr) {
        print_msg("\a\aError: missing %s\n", missing);
        return 0;
    }
    return port_number_arg(word);
}

int port_number_arg(const char *word)
{
    long n = std::strtol(word, nullptr, 10);
    // "com3" first reads as 0. Because the word begins with "com" in any case, digits are read
    // after those three letters, so "Com03" gives 3. "com" alone stays 0 and is refused.
    if (n == 0 && prefix_matches("com", word))
        n = std::strtol(word + 3, nullptr, 10);
    if (n < 1 || n > 20) {
        print_msg("\a\aError: invalid COM port number (1..20): %s\n", shown(word));
        return 0;
    }
    return static_cast<int>(n);
}
