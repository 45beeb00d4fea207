// The line on Linux: its settings through termios2, so that any rate can
// be set, its modem lines, and the driver's queues.

#include "link/sys/posix_port.h"
#include "link/sys/sys.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace {

// Sets or clears modem lines; a device without them (a pty) is no error.
int modem_lines(int fd, unsigned long request, int bits)
{
    // A pty or other device without modem lines answers ENOTTY or EINVAL; both count as success,
    // so sys_set_line still completes on such a device.
    if (ioctl(fd, request, &bits) == 0 || errno == ENOTTY || errno == EINVAL)
        return 0;
    return port_fail(errno);
}

} // namespace

int sys_get_properties(sys_handle h, sys_comm_prop *prop)
{
    // Each entry point resolves the handle first, so an unknown or closed handle gives EBADF
    // before any other argument is looked at.
    port_slot *s = port_slot_of(h);
    if (s == nullptr)
        return port_fail(EBADF);
    // wPacketLength is the size the caller declares for the structure; one smaller than
    // sys_comm_prop could not hold what is written below.
    if (prop == nullptr || prop->wPacketLength < sizeof(sys_comm_prop))
        return port_fail(EINVAL);
    termios2 t;
    // None of t's fields are used; the call only has to succeed, so a descriptor that is no tty
    // fails here with the ioctl's errno.
    if (ioctl(s->fd, TCGETS2, &t) != 0)
        return port_fail(errno);

    *prop = sys_comm_prop{};
    prop->wPacketLength = sizeof(sys_comm_prop);
    prop->dwServiceMask = sys_sp_serialcomm;
    prop->dwProvSubType = sys_pst_rs232;
    // With BOTHER in sys_set_line any integer rate can be set, so the user-rate flag is given as
    // both the maximum and the settable rates.
    prop->dwMaxBaud = sys_baud_user;
    prop->dwSettableBaud = sys_baud_user;
    // What sys_set_line below maps onto termios; the time-outs are kept here.
    prop->dwProvCapabilities = sys_pcf_rtscts | sys_pcf_parity_check | sys_pcf_xonxoff | sys_pcf_setxchar |
                               sys_pcf_totaltimeouts | sys_pcf_inttimeouts;
    prop->dwSettableParams =
        sys_sp_parity | sys_sp_baud | sys_sp_databits | sys_sp_stopbits | sys_sp_handshaking | sys_sp_parity_check;
    prop->wSettableData = sys_databits_5 | sys_databits_6 | sys_databits_7 | sys_databits_8;
    // Only one and two stop bits and none, odd or even parity are offered, the same set
    // sys_set_line accepts; it rejects any Parity above even.
    prop->wSettableStopParity =
        sys_stopbits_10 | sys_stopbits_20 | sys_parity_none | sys_parity_odd | sys_parity_even;
    return 0;
}

int sys_get_line(sys_handle h, sys_line *line)
{
    port_slot *s = port_slot_of(h);
    if (s == nullptr)
        return port_fail(EBADF);
    if (line == nullptr)
        return port_fail(EINVAL);
    termios2 t;
    if (ioctl(s->fd, TCGETS2, &t) != 0)
        return port_fail(errno);
    int bits = 0;
    // Modem line state is optional: when TIOCMGET fails, the DTR and RTS fields keep the zeroed
    // values from the reset below.
    bool lines = ioctl(s->fd, TIOCMGET, &bits) == 0;

    *line = sys_line{};
    // Only the output speed is read back; sys_set_line always writes the same value to both
    // speeds.
    line->BaudRate = t.c_ospeed;
    // sys_set_line always leaves the line raw, so binary mode is reported set unconditionally.
    line->fBinary = 1;
    line->fParity = (t.c_iflag & INPCK) != 0;
    line->fOutxCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    if (lines)
        line->fDtrControl = (bits & TIOCM_DTR) != 0 ? sys_dtr_control_enable : sys_dtr_control_disable;
    // With CRTSCTS the driver drives RTS itself, so handshake is reported whatever level TIOCMGET
    // shows.
    if ((t.c_cflag & CRTSCTS) != 0)
        line->fRtsControl = sys_rts_control_handshake;
    else if (lines)
        line->fRtsControl = (bits & TIOCM_RTS) != 0 ? sys_rts_control_enable : sys_rts_control_disable;
    line->fOutX = (t.c_iflag & IXON) != 0;
    line->fInX = (t.c_iflag & IXOFF) != 0;
    // Null stripping is kept in the slot, not in termios; sys_read applies it to each chunk it
    // reads.
    line->fNull = s->strip_nulls;
    switch (t.c_cflag & CSIZE) {
    case CS5: line->ByteSize = 5; break;
    case CS6: line->ByteSize = 6; break;
    case CS7: line->ByteSize = 7; break;
    // The default covers CS8, the only CSIZE value left.
    default: line->ByteSize = 8; break;
    }
    if ((t.c_cflag & PARENB) == 0)
        line->Parity = sys_noparity;
    else
        line->Parity = (t.c_cflag & PARODD) != 0 ? sys_oddparity : sys_evenparity;
    line->StopBits = (t.c_cflag & CSTOPB) != 0 ? sys_twostopbits : sys_onestopbit;
    line->XonChar = static_cast<char>(t.c_cc[VSTART]);
    line->XoffChar = static_cast<char>(t.c_cc[VSTOP]);
    return 0;
}

int sys_set_line(sys_handle h, const sys_line *line)
{
    port_slot *s = port_slot_of(h);
    if (s == nullptr)
        return port_fail(EBADF);
    // Everything is validated before any setting changes; DSR flow and DSR sensitivity have no
    // termios mapping, so asking for either fails with EINVAL rather than being ignored.
    if (line == nullptr || line->BaudRate == 0 || line->ByteSize < 5 || line->ByteSize > 8 ||
        line->Parity > sys_evenparity || (line->StopBits != sys_onestopbit && line->StopBits != sys_twostopbits) ||
        line->fOutxDsrFlow != 0 || line->fDsrSensitivity != 0 || line->fDtrControl > sys_dtr_control_enable ||
        line->fRtsControl > sys_rts_control_handshake)
        return port_fail(EINVAL);
    termios2 t;
    // Starting from the current settings keeps every flag and control character not cleared or set
    // below.
    if (ioctl(s->fd, TCGETS2, &t) != 0)
        return port_fail(errno);

    // Raw bytes both ways, the receiver on, modem status lines ignored.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                        IXANY | INPCK | IMAXBEL | IUCLC);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Every field the request controls is cleared first, so the steps below build it from nothing;
    // clearing CMSPAR leaves no mark or space parity behind.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL;
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // ByteSize is 5 to 8 here, so the index is 0 to 3; ByteSize 7 picks index 2, CS7.
    t.c_cflag |= sizes[line->ByteSize - 5];
    if (line->Parity != sys_noparity)
        t.c_cflag |= line->Parity == sys_oddparity ? PARENB | PARODD : PARENB;
    if (line->StopBits == sys_twostopbits)
        t.c_cflag |= CSTOPB;
    if (line->fParity)
        t.c_iflag |= INPCK;
    // CRTSCTS governs both directions, so either flag turns it on, and sys_get_line then reports
    // both as set.
    if (line->fOutxCtsFlow || line->fRtsControl == sys_rts_control_handshake)
        t.c_cflag |= CRTSCTS;
    if (line->fOutX)
        t.c_iflag |= IXON;
    if (line->fInX)
        t.c_iflag |= IXOFF;
    // A zero character keeps the current start or stop character instead of setting NUL.
    if (line->XonChar != 0)
        t.c_cc[VSTART] = static_cast<cc_t>(line->XonChar);
    if (line->XoffChar != 0)
        t.c_cc[VSTOP] = static_cast<cc_t>(line->XoffChar);
    // With one byte as the minimum an empty non-blocking read says EAGAIN,
    // so a read of 0 bytes can only mean a hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // The rate as a number, so 14400 and 56000 work like the others.
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = line->BaudRate;
    t.c_ospeed = line->BaudRate;
    // The termios settings are applied before the modem lines, so if a line change fails, -1 comes
    // back with the new settings already in force.
    if (ioctl(s->fd, TCSETS2, &t) != 0)
        return port_fail(errno);

    // modem_lines has saved the error already, so a failure only returns -1; for handshake, only
    // CRTSCTS above controls RTS.
    if (line->fDtrControl == sys_dtr_control_disable && modem_lines(s->fd, TIOCMBIC, TIOCM_DTR) != 0)
        return -1;
    if (line->fDtrControl == sys_dtr_control_enable && modem_lines(s->fd, TIOCMBIS, TIOCM_DTR) != 0)
        return -1;
    if (line->fRtsControl == sys_rts_control_disable && modem_lines(s->fd, TIOCMBIC, TIOCM_RTS) != 0)
        return -1;
    if (line->fRtsControl == sys_rts_control_enable && modem_lines(s->fd, TIOCMBIS, TIOCM_RTS) != 0)
        return -1;
    // Stored last, so a failed call leaves the previous stripping choice in force.
    s->strip_nulls = line->fNull != 0;
    return 0;
}

int sys_purge(sys_handle h, int flags)
{
    port_slot *s = port_slot_of(h);
    if (s == nullptr)
        return port_fail(EBADF);
    const bool tx = (flags & sys_purge_txclear) != 0;
    const bool rx = (flags & sys_purge_rxclear) != 0;
    // With neither queue named, nothing is flushed and the call succeeds.
    if (!tx && !rx)
        return 0;
    // Both flags flush both queues in one call; sys_purge_txclear alone gives TCOFLUSH.
    int queue = tx && rx ? TCIOFLUSH : tx ? TCOFLUSH : TCIFLUSH;
    if (ioctl(s->fd, TCFLSH, queue) != 0)
        return port_fail(errno);
    return 0;
}
