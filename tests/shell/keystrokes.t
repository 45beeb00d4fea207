# The keys of an editing session, piped: every byte reaches the prompt as it
# comes, escape sequences and control characters included, and Tab is a
# delimiter. Nothing is edited, completed or recalled off a terminal.
--- stdin
dcon\t
co\t\t
rules fil\t
rules filtrs.rules\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[De
\x1b[A
firmware 1 firmware.hex
\x1b[An\x7fy
rules xyz\x03
rules filters.rul\x01\x05es\x0b\x15\x17\x0c
.
abc\x04def
--- stdout startup
Command> Configuration:
Station Call\tNOTSET\tSSID 0x00
Base Lat  39.500000\tLon  -104.75000
Host  baud\t57600
DSTAR baud\t9600
TNC   baud\t19200
WIDE Max 3\tWIDE Total 6\tDupe Window 28 sec.
NSR: Disabled\tRelay: Enabled
Digi Path[0]: 
Log Port: Yes
Fix Valid: Yes\tPass packets without valid position: No
Halt On Error: No\tDrop Mangled Packet: Yes
Rule count 0\tImplicit Rule Action: Pass
Command> \a\aError: ambiguous command: co
Command> \a\aError: cannot open fil
\a\aError: Rule processing failed
Command> \a\aError: cannot open filtrs.rules\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[De
\a\aError: Rule processing failed
Command> \a\aError: unknown command: \x1b[A
Command> \a\aWARNING! This will alter the Diriduzede firmware!
Do you want to continue (n or y)? [n]: Diriduzede Firmware will NOT be updated!
Command> \a\aError: cannot open xyz\x03
\a\aError: Rule processing failed
Command> \a\aError: cannot open filters.rul\x01\x05es\x0b\x15\x17\x0c
\a\aError: Rule processing failed
Command> \a\aError: cannot open filters.rul\x01\x05es\x0b\x15\x17\x0c
\a\aError: Rule processing failed
Command> \a\aError: unknown command: abc\x04def
Command> 
--- status
1
