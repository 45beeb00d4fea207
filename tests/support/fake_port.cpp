/*
 * Replaces the serial layer with scripted globals. write_port records each write and can fail one
 * chosen by number. read_port logs every read and answers one-byte reads from fake_replies in
 * order. read_port_waiting answers from fake_waiting on a cursor of its own. fake_reset must run
 * before each scenario, because it is the only thing that clears the two cursors.
 */
#include "support/fake_port.h"

#include "link/port.h"

char port_name[8] = "COM1";

std::vector<std::string> fake_writes;
std::vector<fake_read> fake_reads;
std::vector<int> fake_replies;
std::vector<int> fake_waiting;
int fake_ack_rest;
int fake_fail_write;
int fake_closes;
int fake_open_result;

namespace {

size_t next_reply;
size_t next_waiting;

} // namespace

void fake_reset()
{
    fake_writes.clear();
    fake_reads.clear();
    fake_replies.clear();
    fake_waiting.clear();
    next_waiting = 0;
    fake_ack_rest = 0;
    fake_fail_write = 0;
    fake_closes = 0;
    fake_open_result = 0;
    next_reply = 0;
}

int write_port(const char *, const void *bytes, int count)
{
    // With fake_fail_write at 2, the second call sees one recorded write and matches. It then
    // stores an empty string in that write's place and returns -3.
    if (fake_fail_write == static_cast<int>(fake_writes.size()) + 1) {
        fake_writes.emplace_back();
        return -3;
    }
    fake_writes.emplace_back(static_cast<const char *>(bytes), static_cast<size_t>(count));
    return count;
}

int read_port(const char *, void *buf, int size, int timeout_ms)
{
    fake_reads.push_back({size, timeout_ms});
    if (size != 1) // the drain read
        return 0;
    int reply;
    if (next_reply < fake_replies.size())
        reply = fake_replies[next_reply++];
    else
        reply = fake_ack_rest ? 0x06 : -1;
    // A negative reply reads as no byte within the timeout, the same as running past the list with
    // fake_ack_rest unset.
    if (reply < 0)
        return 0;
    *static_cast<unsigned char *>(buf) = static_cast<unsigned char>(reply);
    return 1;
}

int read_port_waiting(const char *, void *buf, int)
{
    if (next_waiting >= fake_waiting.size())
        return 0;
    int reply = fake_waiting[next_waiting++];
    if (reply < 0)
        return 0;
    *static_cast<unsigned char *>(buf) = static_cast<unsigned char>(reply);
    return 1;
}

int open_port(const char *, int) { return fake_open_result; }
void close_port() { fake_closes++; }
void purge_port() {}
