// Line editing with libedit, on a terminal: one editor for command lines
// (history, completion, Ctrl-C drops the line) and one for answers (plain
// editing; the terminal's own signals as before).

#include "ground/console_edit.h"

#include "ground/interrupt.h"

#include <histedit.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>
#include <unistd.h>

namespace {

EditLine *command_editor;
EditLine *answer_editor;
History *history_list;
completer_fn line_completer;

std::string prompt_text;
bool dropped; // Ctrl-C dropped the line being edited

// The line and cursor after the last Tab: a second Tab on them lists.
std::string tab_line;
int tab_cursor = -1;

completion_list candidates;

char *prompt_of(EditLine *)
{
    return prompt_text.data();
}

// Ctrl-D ends the input on an empty line; on a line with text it does nothing.
unsigned char on_eof(EditLine *el, int)
{
    const LineInfo *li = el_line(el);
    return li->lastchar == li->buffer ? CC_EOF : CC_NORM;
}

// Ctrl-C drops the line: shown with ^C after it, then a fresh prompt.
unsigned char on_interrupt(EditLine *el, int)
{
    dropped = true;
    const LineInfo *li = el_line(el);
    el_cursor(el, static_cast<int>(li->lastchar - li->cursor));
    el_insertstr(el, "^C");
    el_push(el, "\n");
    return CC_REFRESH;
}

// The keys the terminal turns into signals when it is not in edit mode.
// Back from a stop, the prompt and the line are drawn again in full.
unsigned char on_suspend(EditLine *, int)
{
    kill(0, SIGTSTP);
    return CC_REDISPLAY;
}

unsigned char on_quit(EditLine *, int)
{
    kill(0, SIGQUIT);
    return CC_REFRESH;
}

// The editor's reads wait in interrupt_poll: a signal that comes while the
// editor draws its prompt, before it would block in read, still ends the
// wait instead of being spent on a read that never returns.
int read_char(EditLine *, wchar_t *wc)
{
    std::mbstate_t state{};
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (interrupt_poll(&p, 1, -1) < 0) {
            if (errno == EINTR && !wait_interrupted())
                continue; // a window change or the like
            *wc = L'\0';
            return -1;
        }
        char c;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n == 0) {
            *wc = L'\0';
            return 0;
        }
        if (n < 0) {
            if (errno == EINTR && !wait_interrupted())
                continue;
            *wc = L'\0';
            return -1;
        }
        const size_t got = std::mbrtowc(wc, &c, 1, &state);
        if (got == static_cast<size_t>(-2))
            continue; // more bytes of one character to come
        if (got == static_cast<size_t>(-1)) {
            // Not the terminal's character set: the byte as it is.
            *wc = static_cast<wchar_t>(static_cast<unsigned char>(c));
            state = std::mbstate_t{};
        }
        return 1;
    }
}

int terminal_width()
{
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        return ws.ws_col;
    return 80;
}

// The candidates in columns, as shells list them, under the line.
void list_candidates(const completion_list &list)
{
    size_t widest = 0;
    for (int i = 0; i < list.count; i++)
        widest = std::max(widest, std::strlen(list.words[i]));
    const int column = static_cast<int>(widest) + 2;
    const int columns = std::max(1, terminal_width() / column);
    const int rows = (list.count + columns - 1) / columns;
    std::string text = "\n";
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) {
            int i = c * rows + r;
            if (i >= list.count)
                break;
            text += list.words[i];
            if (c + 1 < columns && i + rows < list.count)
                text.append(static_cast<size_t>(column) - std::strlen(list.words[i]), ' ');
        }
        text += '\n';
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void remember_tab(EditLine *el)
{
    const LineInfo *li = el_line(el);
    tab_line.assign(li->buffer, li->lastchar);
    tab_cursor = static_cast<int>(li->cursor - li->buffer);
}

// Tab: completes the word before the cursor as far as the candidates agree;
// a second Tab where that is no further lists them.
unsigned char on_tab(EditLine *el, int)
{
    if (line_completer == nullptr)
        return CC_ERROR;
    const LineInfo *li = el_line(el);
    const std::string before(li->buffer, li->cursor);
    const bool again = tab_cursor == static_cast<int>(li->cursor - li->buffer) &&
                       tab_line == std::string(li->buffer, li->lastchar);
    candidates.word_start = static_cast<int>(before.size());
    candidates.count = 0;
    candidates.fold_case = false;
    candidates.blank_after = false;
    line_completer(before.c_str(), &candidates);
    if (candidates.count == 0 || candidates.word_start < 0 ||
        candidates.word_start > static_cast<int>(before.size())) {
        tab_cursor = -1;
        return CC_ERROR;
    }
    const std::string word = before.substr(static_cast<size_t>(candidates.word_start));
    char common[completion_size];
    const int n = completion_common(&candidates, common, sizeof common);
    const bool longer = n > static_cast<int>(word.size());
    if (longer || (candidates.count == 1 && word != common)) {
        // The editor counts characters, the line holds bytes.
        const size_t chars = std::mbstowcs(nullptr, word.c_str(), 0);
        el_deletestr(el, static_cast<int>(chars != static_cast<size_t>(-1) ? chars : word.size()));
        el_insertstr(el, common);
    }
    if (candidates.count == 1) {
        li = el_line(el);
        if (candidates.blank_after && (li->cursor == li->lastchar || (*li->cursor != ' ' && *li->cursor != '\t')))
            el_insertstr(el, " ");
        tab_cursor = -1;
        return CC_REFRESH;
    }
    if (longer) {
        remember_tab(el);
        return CC_REFRESH;
    }
    if (!again) {
        remember_tab(el);
        return CC_REFRESH_BEEP;
    }
    list_candidates(candidates);
    return CC_REDISPLAY;
}

EditLine *new_editor(bool command)
{
    EditLine *el = el_init("diriduzede", stdin, stdout, stderr);
    if (el == nullptr)
        return nullptr;
    el_set(el, EL_EDITOR, "emacs");
    el_set(el, EL_PROMPT, prompt_of);
    // Restores the terminal before a signal ends or stops the program.
    el_set(el, EL_SIGNAL, 1);
    el_set(el, EL_GETCFN, read_char);

    el_set(el, EL_ADDFN, "dz-eof", "End of input on an empty line", on_eof);
    el_set(el, EL_BIND, "^D", "dz-eof", nullptr);
    el_set(el, EL_BIND, "^A", "ed-move-to-beg", nullptr);
    el_set(el, EL_BIND, "^E", "ed-move-to-end", nullptr);
    el_set(el, EL_BIND, "^K", "ed-kill-line", nullptr);
    el_set(el, EL_BIND, "^U", "vi-kill-line-prev", nullptr);
    el_set(el, EL_BIND, "^W", "ed-delete-prev-word", nullptr);
    el_set(el, EL_BIND, "^L", "ed-clear-screen", nullptr);
    el_set(el, EL_BIND, "^H", "ed-delete-prev-char", nullptr);
    el_set(el, EL_BIND, "^?", "ed-delete-prev-char", nullptr);
    static constexpr const char *home[] = {"\033[H", "\033OH", "\033[1~", "\033[7~"};
    static constexpr const char *end[] = {"\033[F", "\033OF", "\033[4~", "\033[8~"};
    for (const char *key : home)
        el_set(el, EL_BIND, key, "ed-move-to-beg", nullptr);
    for (const char *key : end)
        el_set(el, EL_BIND, key, "ed-move-to-end", nullptr);
    el_set(el, EL_BIND, "\033[3~", "ed-delete-next-char", nullptr);
    el_set(el, EL_BIND, "\033[D", "ed-prev-char", nullptr);
    el_set(el, EL_BIND, "\033[C", "ed-next-char", nullptr);
    el_set(el, EL_BIND, "\033OD", "ed-prev-char", nullptr);
    el_set(el, EL_BIND, "\033OC", "ed-next-char", nullptr);

    if (command) {
        el_set(el, EL_HIST, history, history_list);
        el_set(el, EL_BIND, "\033[A", "ed-prev-history", nullptr);
        el_set(el, EL_BIND, "\033[B", "ed-next-history", nullptr);
        el_set(el, EL_BIND, "\033OA", "ed-prev-history", nullptr);
        el_set(el, EL_BIND, "\033OB", "ed-next-history", nullptr);
        el_set(el, EL_ADDFN, "dz-complete", "Complete the word before the cursor", on_tab);
        el_set(el, EL_BIND, "^I", "dz-complete", nullptr);
        // Ctrl-C, Ctrl-Z and Ctrl-\ come as keys while a command line is
        // edited, so that Ctrl-C can drop the line instead of the program.
        el_set(el, EL_SETTY, "-d", "-isig", nullptr);
        el_set(el, EL_ADDFN, "dz-interrupt", "Drop the line", on_interrupt);
        el_set(el, EL_BIND, "^C", "dz-interrupt", nullptr);
        el_set(el, EL_ADDFN, "dz-suspend", "Stop the program", on_suspend);
        el_set(el, EL_BIND, "^Z", "dz-suspend", nullptr);
        el_set(el, EL_ADDFN, "dz-quit", "Quit the program", on_quit);
        el_set(el, EL_BIND, "^\\", "dz-quit", nullptr);
    } else {
        // Answers take no history and no completion.
        el_set(el, EL_BIND, "\033[A", "ed-unassigned", nullptr);
        el_set(el, EL_BIND, "\033[B", "ed-unassigned", nullptr);
        el_set(el, EL_BIND, "\033OA", "ed-unassigned", nullptr);
        el_set(el, EL_BIND, "\033OB", "ed-unassigned", nullptr);
        el_set(el, EL_BIND, "^P", "ed-unassigned", nullptr);
        el_set(el, EL_BIND, "^N", "ed-unassigned", nullptr);
        el_set(el, EL_BIND, "^I", "ed-unassigned", nullptr);
    }
    return el;
}

} // namespace

bool edit_open()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return false;
    history_list = history_init();
    if (history_list == nullptr)
        return false;
    HistEvent ev;
    history(history_list, &ev, H_SETSIZE, 500);
    history(history_list, &ev, H_SETUNIQUE, 1);
    // The editors learn the terminal's character set when they are made.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "");
    command_editor = new_editor(true);
    answer_editor = new_editor(false);
    std::setlocale(LC_CTYPE, saved.c_str());
    if (command_editor == nullptr || answer_editor == nullptr) {
        if (command_editor != nullptr)
            el_end(command_editor);
        if (answer_editor != nullptr)
            el_end(answer_editor);
        history_end(history_list);
        command_editor = answer_editor = nullptr;
        history_list = nullptr;
        return false;
    }
    return true;
}

edit_result edit_read(const char *prompt, bool command, std::string *line)
{
    EditLine *el = command ? command_editor : answer_editor;
    prompt_text = prompt;
    // The prompt is on the screen already; the editor writes it again over it.
    if (!prompt_text.empty())
        std::fputs("\r", stdout);
    dropped = false;
    tab_cursor = -1;
    // The terminal's character set, for the editor alone: the program's own
    // text handling stays in the C locale.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "");
    int count = 0;
    const char *text = el_gets(el, &count);
    std::setlocale(LC_CTYPE, saved.c_str());
    if (dropped)
        return edit_dropped;
    if (text == nullptr || count <= 0)
        return edit_end;
    line->assign(text, static_cast<size_t>(count));
    return edit_line;
}

void edit_history_add(const char *line)
{
    if (history_list == nullptr)
        return;
    HistEvent ev;
    history(history_list, &ev, H_ENTER, line);
}

void edit_set_completer(completer_fn completer)
{
    line_completer = completer;
}
