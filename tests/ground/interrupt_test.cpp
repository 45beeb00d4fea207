// The interrupt flag and the waits it ends: a signal from another thread
// ends a sleep, a poll and a console read at once, but not a held wait.

#include "ground/console.h"
#include "ground/interrupt.h"
#ifndef _WIN32
#include "ground/console_edit.h"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#ifndef _WIN32
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#endif

namespace {

using clock_type = std::chrono::steady_clock;

// Sends signo to the test's main thread after ms milliseconds.
std::thread signal_later(int signo, int ms)
{
    pthread_t target = pthread_self();
    return std::thread([=] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        pthread_kill(target, signo);
    });
}

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

class Interrupt : public testing::Test {
protected:
    void SetUp() override
    {
        interrupt_install();
        interrupt_clear();
    }
    void TearDown() override
    {
        interrupt_hold(false);
        interrupt_clear();
    }
};

TEST_F(Interrupt, EachSignalEndsASleepWithItsStatus)
{
    const struct {
        int signo;
        int status;
        bool ends_run;
    } cases[] = {{SIGINT, 130, false}, {SIGTERM, 143, true}, {SIGHUP, 129, true}, {SIGPIPE, 141, true}};
    for (const auto &c : cases) {
        interrupt_clear();
        auto start = clock_type::now();
        std::thread t = signal_later(c.signo, 50);
        interrupt_sleep(5000);
        t.join();
        EXPECT_LT(seconds_since(start), 0.5) << c.signo;
        EXPECT_TRUE(interrupted());
        EXPECT_EQ(interrupt_status(), c.status);
        EXPECT_EQ(interrupt_ends_run(), c.ends_run);
    }
}

TEST_F(Interrupt, APollEndsAtOnceAndAPendingOneNeverWaits)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pollfd p{fds[0], POLLIN, 0};
    auto start = clock_type::now();
    std::thread t = signal_later(SIGINT, 50);
    EXPECT_EQ(interrupt_poll(&p, 1, 5000), -1);
    EXPECT_EQ(errno, EINTR);
    t.join();
    EXPECT_LT(seconds_since(start), 0.5);
    // The flag set before the wait: no wait at all.
    start = clock_type::now();
    EXPECT_EQ(interrupt_poll(&p, 1, 5000), -1);
    EXPECT_LT(seconds_since(start), 0.1);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(Interrupt, AHeldWaitRunsItsTime)
{
    interrupt_hold(true);
    auto start = clock_type::now();
    std::thread t = signal_later(SIGINT, 20);
    interrupt_sleep(300);
    t.join();
    EXPECT_GE(seconds_since(start), 0.29);
    EXPECT_TRUE(interrupted()) << "still told, for the next safe point";
    EXPECT_FALSE(wait_interrupted());
    interrupt_hold(false);
    EXPECT_TRUE(wait_interrupted());
}

TEST_F(Interrupt, TheConsoleReadEnds)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::FILE *console = stdin;
    stdin = fdopen(fds[0], "r");
    char line[64];
    auto start = clock_type::now();
    std::thread t = signal_later(SIGINT, 50);
    EXPECT_EQ(console_gets(line, sizeof line), console_interrupted);
    t.join();
    EXPECT_LT(seconds_since(start), 0.5);
    // After the interrupt is dealt with, the next line reads as usual.
    interrupt_clear();
    ASSERT_EQ(write(fds[1], "help\n", 5), 5);
    EXPECT_EQ(console_gets(line, sizeof line), console_line);
    EXPECT_STREQ(line, "help\n");
    close(fds[1]);
    EXPECT_EQ(console_gets(line, sizeof line), console_end);
    std::fclose(stdin);
    stdin = console;
}

// What the modes of the console change, and what they leave alone.
TEST(ConsoleModes, LogAnswersAndInterruptReports)
{
    struct Case {
        bool plain, interactive;
        const char *out; // standard output
        const char *err; // standard error
    } cases[] = {
        {false, true, "\a\aError: x\nYou have...\ninterrupted here\n", ""},
        {true, true, "Error: x\nYou have...\ninterrupted here\n", ""},
        {true, false, "Error: x\nYou have...\n", "interrupted here\n"},
        {false, false, "\a\aError: x\nYou have...\n", "interrupted here\n"},
    };
    for (const Case &c : cases) {
        console_plain = c.plain;
        console_interactive = c.interactive;
        interrupt_reported();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        print_msg("\a\aError: %s\n", "x");
        print_msg("You have...");
        report_interrupt("interrupted %s", "here");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        EXPECT_TRUE(interrupt_reported());
        EXPECT_FALSE(interrupt_reported());
    }
    console_plain = console_interactive = false;

    // --yes: the answer shown and taken, nothing read.
    console_assume_yes = true;
    std::FILE *console = stdin;
    stdin = nullptr; // a read would crash
    char answer[16];
    testing::internal::CaptureStdout();
    EXPECT_EQ(console_answer(answer, sizeof answer, "yes"), console_line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "yes\n");
    EXPECT_STREQ(answer, "yes");
    stdin = console;
    console_assume_yes = false;
}

} // namespace

#ifndef _WIN32
// A signal that comes before the line editor reads (while it draws its
// prompt, say) ends the read at once instead of leaving it blocked. The
// editor runs in a child on a pseudo-terminal, with an alarm as the judge.
TEST(EditorInterrupt, SignalBeforeTheReadEndsIt)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    for (bool command : {false, true}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setsid();
            int fd = open(slave.c_str(), O_RDWR);
            if (fd < 0 || dup2(fd, STDIN_FILENO) < 0 || dup2(fd, STDOUT_FILENO) < 0)
                _exit(10);
            if (!edit_open())
                _exit(11);
            interrupt_install();
            raise(command ? SIGTERM : SIGINT);
            alarm(3); // a blocked read dies of it
            std::string line;
            _exit(edit_read("Type the Enter key...", command, &line) == edit_end ? 0 : 12);
        }
        // Keep the terminal's output flowing; the child writes its prompt.
        int status = 0;
        for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; i++) {
            char buf[256];
            pollfd p{master, POLLIN, 0};
            // Before the child opens its side the read fails: no matter.
            if (poll(&p, 1, 10) > 0 && read(master, buf, sizeof buf) <= 0)
                usleep(10000);
        }
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        const char *which = command ? "command editor" : "answer editor";
        EXPECT_TRUE(WIFEXITED(status)) << which << ": signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << which;
        }
    }
    close(master);
}
#endif
