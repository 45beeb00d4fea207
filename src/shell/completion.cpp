#include "shell/completion.h"

#include "ground/state.h"
#include "ground/words.h"
#include "link/sys/sys.h"
#include "shell/commands.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char word_delimiters[] = ", \t";
constexpr const char name_delimiters[] = ",\t";

bool is_delimiter(char c)
{
    return c != '\0' && std::strchr(word_delimiters, c) != nullptr;
}

// Where the words of line begin and end, as the command's own splitting
// finds them; the last may be the empty word at the end of the line.
struct word_span {
    int begin;
    int end;
};
constexpr int spans_max = 8;

int split_spans(const char *line, word_span *spans)
{
    int count = 0;
    int i = 0;
    for (;;) {
        while (is_delimiter(line[i]))
            i++;
        int begin = i;
        while (line[i] != '\0' && !is_delimiter(line[i]))
            i++;
        if (count < spans_max)
            spans[count++] = {begin, i};
        if (line[i] == '\0')
            return count;
    }
}

void add_commands(const char *word, completion_list *list)
{
    list->fold_case = true;
    for (const cmd_row &row : cmd_table) {
        if (!std::isalpha(static_cast<unsigned char>(row.name[0])) || !prefix_matches(word, row.name))
            continue;
        bool seen = false;
        for (int i = 0; i < list->count && !seen; i++)
            seen = std::strcmp(list->words[i], row.name) == 0;
        if (!seen)
            completion_add(list, row.name);
    }
}

// The COM numbers whose device is there. Only the device node (or the link
// to it) is looked at: a port is never opened to find out.
void add_ports(const char *word, completion_list *list)
{
    // "3" or, once a letter is typed, "com3" in the case it is typed in.
    char lead[4] = "";
    const size_t typed = std::strlen(word);
    if (typed > 0 && !std::isdigit(static_cast<unsigned char>(word[0]))) {
        for (size_t i = 0; i < 3; i++)
            lead[i] = i < typed ? word[i] : "com"[i];
        list->fold_case = true;
    }
    for (int n = 1; n <= 20; n++) {
        char name[8], path[256];
        std::snprintf(name, sizeof name, "COM%d", n);
        struct stat st;
        if (sys_port_path(name, path, sizeof path) != 0 || stat(path, &st) != 0)
            continue;
        char candidate[16];
        std::snprintf(candidate, sizeof candidate, "%s%d", lead, n);
        if (prefix_matches(word, candidate))
            completion_add(list, candidate);
    }
}

void add_rates(const char *word, completion_list *list)
{
    for (int rate : device_bauds) {
        char candidate[16];
        std::snprintf(candidate, sizeof candidate, "%d", rate);
        if (std::strncmp(word, candidate, std::strlen(word)) == 0)
            completion_add(list, candidate);
    }
}

// The kinds of file a command reads, by the endings the examples use.
enum file_kind { file_any, file_config, file_rules, file_firmware };
constexpr int kind_endings_max = 2;
constexpr const char *kind_endings[][kind_endings_max] = {
    {nullptr, nullptr},   // file_any
    {".cfg", nullptr},    // file_config
    {".rules", nullptr},  // file_rules
    {".hex", ".ihx"},     // file_firmware
};

bool ends_in(const char *name, const char *ending)
{
    const size_t n = std::strlen(name);
    const size_t e = std::strlen(ending);
    if (n <= e)
        return false;
    for (size_t i = 0; i < e; i++)
        if (ascii_lower(name[n - e + i]) != ending[i])
            return false;
    return true;
}

bool is_kind(const char *name, file_kind kind)
{
    for (const char *ending : kind_endings[kind])
        if (ending != nullptr && ends_in(name, ending))
            return true;
    return false;
}

bool is_folder(const char *path)
{
    const size_t n = std::strlen(path);
    return n > 0 && path[n - 1] == '/';
}

// Adds the entries of the open folder d whose name begins with base, as
// dir + name with a "/" after folders; with kind, only folders and files of
// that kind. Returns how many files of the kind it saw.
int add_entries(DIR *d, const char *dir, const char *base, completion_list *list, file_kind kind)
{
    const size_t base_len = std::strlen(base);
    int kind_files = 0;
    while (const dirent *e = readdir(d)) {
        const char *name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (name[0] == '.' && base[0] != '.')
            continue;
        if (std::strncmp(name, base, base_len) != 0)
            continue;
        char path[completion_size];
        int n = std::snprintf(path, sizeof path, "%s%s", dir, name);
        if (n < 0 || n + 2 > static_cast<int>(sizeof path))
            continue;
        struct stat st;
        if (stat(path, &st) == 0 && S_ISDIR(st.st_mode))
            std::strcat(path, "/");
        const bool folder = is_folder(path);
        const bool of_kind = !folder && is_kind(path, kind);
        if (of_kind)
            kind_files++;
        else if (kind != file_any && !folder)
            continue;
        if (!completion_add(list, path))
            break;
    }
    return kind_files;
}

// The files and folders whose path begins with typed: in the folder it
// names, or in the working folder. Hidden ones only once a dot is typed.
// Where the command reads a kind of file, the files of that kind and the
// folders; all files when none of that kind is there.
void add_files(const char *typed, completion_list *list, file_kind kind)
{
    const char *slash = std::strrchr(typed, '/');
    const size_t dir_len = slash != nullptr ? static_cast<size_t>(slash - typed) + 1 : 0;
    const char *base = typed + dir_len;
    char dir[completion_size];
    if (dir_len >= sizeof dir)
        return;
    std::memcpy(dir, typed, dir_len);
    dir[dir_len] = '\0';

    DIR *d = opendir(dir_len > 0 ? dir : ".");
    if (d == nullptr)
        return;
    if (add_entries(d, dir, base, list, kind) == 0 && kind != file_any) {
        list->count = 0;
        rewinddir(d);
        add_entries(d, dir, base, list, file_any);
    }
    closedir(d);

    // Sorted by name, files before folders where a kind was asked for.
    int order[completion_max];
    for (int i = 0; i < list->count; i++)
        order[i] = i;
    std::sort(order, order + list->count, [&](int a, int b) {
        const char *x = list->words[a];
        const char *y = list->words[b];
        if (kind != file_any && is_folder(x) != is_folder(y))
            return is_folder(y);
        return std::strcmp(x, y) < 0;
    });
    static char sorted[completion_max][completion_size];
    for (int i = 0; i < list->count; i++)
        std::memcpy(sorted[i], list->words[order[i]], completion_size);
    std::memcpy(list->words, sorted, sizeof(sorted[0]) * static_cast<size_t>(list->count));
}

// A file name argument begins right after the delimiter that ends the word
// before it; commas and tabs are skipped, blanks belong to the name.
int name_start(const char *line, int after_word)
{
    int i = after_word + 1;
    while (line[i] != '\0' && std::strchr(name_delimiters, line[i]) != nullptr)
        i++;
    return i;
}

} // namespace

void complete_command_line(const char *line, completion_list *list)
{
    list->count = 0;
    list->fold_case = false;
    list->blank_after = true;
    word_span spans[spans_max];
    const int count = split_spans(line, spans);
    const int len = static_cast<int>(std::strlen(line));
    // The word under completion, as the splitting sees it.
    const word_span current = spans[count - 1];
    list->word_start = current.begin;
    const char *word = line + current.begin;

    if (count == 1) {
        if (line[0] != '.')
            add_commands(word, list);
        return;
    }
    if (line[0] == '.')
        return; // the repeat takes no words
    char command[completion_size];
    const int command_len = spans[0].end - spans[0].begin;
    if (command_len >= static_cast<int>(sizeof command))
        return;
    std::memcpy(command, line + spans[0].begin, static_cast<size_t>(command_len));
    command[command_len] = '\0';
    const int row = match_command(command);
    if (row < 0)
        return;

    switch (cmd_table[row].code) {
    case code_configure:
    case code_rules:
        list->word_start = name_start(line, spans[0].end);
        list->blank_after = false;
        if (list->word_start <= len)
            add_files(line + list->word_start, list,
                      cmd_table[row].code == code_configure ? file_config : file_rules);
        return;
    case code_baud:
        if (count == 2)
            add_rates(word, list);
        return;
    case code_connect:
        if (count == 2)
            add_ports(word, list);
        else if (count == 3)
            add_rates(word, list);
        return;
    case code_firmware:
        if (count == 2) {
            add_ports(word, list);
            return;
        }
        list->word_start = name_start(line, spans[1].end);
        list->blank_after = false;
        if (list->word_start <= len)
            add_files(line + list->word_start, list, file_firmware);
        return;
    default:
        return;
    }
}
