// A whole console session as input: the prompt loop with its "." rule, the
// word splitter, prefix matching, every command and the questions of
// download and firmware. Every COM port points at a path that does not
// exist, and file names reach only the examples folder (an input with a '/'
// is passed over). The session must end at the end of its input (status 1)
// or at exit (status 0), never connected, with the image and the table as a
// reading leaves them.

#include "fuzz.h"

#include "ground/state.h"
#include "image/conf_image.h"
#include "rules/rule_table.h"
#include "shell/prompt.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_quiet();
    for (int n = 1; n <= 20; n++) {
        std::string name = "DIRIDUZEDE_COM" + std::to_string(n);
        std::string path = "/nonexistent/dz-fuzz/com" + std::to_string(n);
        setenv(name.c_str(), path.c_str(), 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (std::memchr(data, '/', size) != nullptr)
        return 0;
    conf_reset();
    std::memset(rule_table, 0, sizeof rule_table);
    connected = conf_processed = rules_processed = 0;
    std::memset(last_cmd, 0, sizeof last_cmd);

    // The session runs in the examples folder; libFuzzer's paths stay relative to ours.
    int here = open(".", O_RDONLY | O_DIRECTORY);
    if (here < 0 || chdir(DZ_EXAMPLES) != 0)
        fuzz_fail("cannot change to %s", DZ_EXAMPLES);
    std::FILE *console = stdin;
    stdin = fuzz_file(data, size);
    int status = shell_loop(false);
    std::fclose(stdin);
    stdin = console;
    if (fchdir(here) != 0)
        fuzz_fail("cannot change back");
    close(here);

    if (status != 0 && status != 1)
        fuzz_fail("session ended with status %d", status);
    if (connected != 0)
        fuzz_fail("connected without a port");
    // Only whole lines of at most 255 characters run: none keeps its line end.
    if (std::memchr(last_cmd, '\0', sizeof last_cmd) == nullptr || std::strchr(last_cmd, '\n') != nullptr)
        fuzz_fail("the last command holds a line end or no end");
    check_conf_image();
    check_rule_table(false);
    return 0;
}
