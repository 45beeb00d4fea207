# --help: the usage, the options, the exit statuses; nothing else runs.
--- args --help
--- stdout
Usage: diriduzede [OPTION]...
Sets up a Diriduzede packet digipeater over a serial line.

With no option it starts at the "Command> " prompt, where it reads a
station configuration file and a packet filter rules file, downloads
them to the device and updates its firmware. Type help there for the
commands. The files are read from the folder it was started in.

-c runs its lines in order after the start-up, with no banner, summary
or prompt, and ends; standard input only answers the questions. The
checks read their files in the order given, with no port and no
prompt; --list-ports lists and ends too. --trace goes with the prompt.
A file that reads is then looked over for lines that read otherwise
than their writer probably meant: each gives a line FILE:LINE: warning:
on standard output, and a count of them follows. A file that fails
gets, after the reader's own message, a line FILE:LINE: error: and
FILE: 1 error. --check-firmware refuses what the Diriduzede's loader
refuses: a record of more than 128 data bytes, and
a data record whose offset is no multiple of 4.

Options:
  -c, --command=LINE         run LINE as if typed at the prompt, with no prompt (repeatable)
      --bail                 end the run at the first command that fails (status 4)
  -y, --yes                  answer yes to every question of download and firmware
      --check-config=FILE    check a station configuration file as configure does
      --check-rules=FILE     check a packet filter rules file as rules does
      --check-firmware=FILE  check an Intel HEX firmware file as firmware does
      --strict               with the checks: any warning fails them, as an error does
      --map=FILE             with --check-rules: draw its rules on a map (.svg, .geojson)
      --list-ports           list the serial ports and their states
      --trace=FILE           write every byte that crosses the serial line to FILE
  -h, --help                 display this help and exit
  -V, --version              output version information and exit

A command fails (for -c and --bail) when its word is unknown or
ambiguous, an argument is missing or refused, or:
  configure    the reader's result is not 0
  rules        the reader's result is not 0
  connect      not connected at its end, also after "already Connected"
  baud         the device did not confirm the new rate
  download     anything but every step done, also a "no" and "not Connected"
  firmware     anything but "succeeded", also "will NOT be updated"
  Never: help, ?, angles, dconfigure, drules, disconnect, exit, quit, x.

On a terminal, and with -c, --bail or --yes, lines that explain follow
the messages: the warnings of configure, rules and firmware's file, the
reason a file did not open, and what a number in a download message
means:
  Download failed:
     -1  the command packet of the configuration failed
     -2  the configuration's data packets failed
     -3  the command packet of the rules failed
     -4  the rules' data packets failed
     -5  the finish packet failed
     -6  an interrupt stopped the download between two packets
  writing ... command failed, error writing finish pkt, writing data pkt:
     -1  no packet was handed over (a fault of this program)
     -2  the packet was shorter than 5 bytes (a fault of this program)
     -3  the packet could not be written to the port
     -4  the Diriduzede did not answer the packet within 5 s
     -5  the Diriduzede answered with a byte that is neither ACK nor NAK
     -6  the Diriduzede refused the packet 5 times (NAK)
     -7  an interrupt stopped it
  writing ... file failed:
     -1  no data was handed over (a fault of this program)
     -2  there were no bytes to send (a fault of this program)
     -3  a data packet failed; the message before says how
     -4  an interrupt stopped it between two packets

With -c or --bail and an output that is no terminal, the output has no
bells and the firmware progress comes as whole lines, for a log; the
checks write no bells either when the output is no terminal.

Ctrl-C stops a device exchange at a safe point and says what state the
device is in; at an operator's prompt it goes back to the prompt.
Otherwise an interrupt, and SIGTERM, SIGHUP or SIGPIPE, end the run
with the port closed and its lock file removed.

Exit status: 0 after exit, quit or x, when every command of -c or
--bail worked, or when every file checked passed; 1 at the end of the
input (without --bail); 2 for a bad command line or a file that failed
its check (or gave a warning, with --strict); 3 when a port read
fails; 4 when a command of -c or --bail failed; 128 + the signal's
number when one ended the run (130 for Ctrl-C, 143 SIGTERM, 129
SIGHUP, 141 SIGPIPE).
--- status
0
--- stderr
