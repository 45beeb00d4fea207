#pragma once

// The candidates of a Tab completion: the top fills the list, the line
// editor shows it.

// Completion of the word before the cursor. The completer is handed the
// line up to the cursor and fills the list: where the word to replace
// begins, and the candidates in the order they are shown. A word completed
// to its one candidate gets a blank after it where a blank ends a word (not
// in a file name, which may hold blanks).
constexpr int completion_max = 256;
constexpr int completion_size = 256;
struct completion_list {
    int word_start;
    int count;
    bool fold_case;   // the word matches its candidates in any case
    bool blank_after; // a blank ends the word
    char words[completion_max][completion_size];
};
using completer_fn = void (*)(const char *line, completion_list *list);

// Adds a candidate; false when the list is full or it does not fit.
bool completion_add(completion_list *list, const char *word);

// The longest leading part all candidates share (in the case of the first
// where fold_case is set); its length.
int completion_common(const completion_list *list, char *out, int size);
