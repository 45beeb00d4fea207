/*
 * Fills a Tab completion list and finds the prefix its candidates share: completion_add copies
 * each word into the next fixed slot, and completion_common walks the first candidate character by
 * character against all the others.
 */
#include "ground/completion_list.h"

#include "ground/words.h"

#include <cstring>

bool completion_add(completion_list *list, const char *word)
{
    if (list->count >= completion_max || std::strlen(word) >= completion_size)
        return false;
    std::memcpy(list->words[list->count++], word, std::strlen(word) + 1);
    return true;
}

int completion_common(const completion_list *list, char *out, int size)
{
    int n = 0;
    if (list->count > 0) {
        const char *first = list->words[0];
        // Stops at the first word's end, where out has room for its terminator, or where a
        // candidate differs or ends; e.g. "read" and "reset" give "re", n = 2.
        for (; first[n] != '\0' && n < size - 1; n++) {
            bool shared = true;
            for (int i = 1; i < list->count && shared; i++) {
                char c = list->words[i][n];
                shared = list->fold_case ? ascii_lower(c) == ascii_lower(first[n]) : c == first[n];
            }
            if (!shared)
                break;
        }
        std::memcpy(out, first, static_cast<size_t>(n));
    }
    if (size > 0)
        out[n] = '\0';
    return n;
}
