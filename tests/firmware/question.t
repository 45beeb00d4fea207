# The firmware command's arguments and its question, before any port is opened.
# An answer longer than 39 characters, or one holding a NUL byte, is no yes,
# whatever it begins with; its whole line is read, so the "help" at the end of
# one must not run as a command.
--- stdin
firmware
firmware 2
firmware 21 fw.hex
firmware com0,fw.hex
firmware 1 fw.hex

firmware 1 fw.hex
N
firmware 1 fw.hex
no, not now, and certainly not with this file help
firmware 1 fw.hex
yes, yes, yes, go ahead and flash it!!! help
firmware 1 fw.hex
y\0
firmware 1 fw.hex
--- stdout startup
Command> \a\aError: missing arguments: com_port file_name
Command> \a\aError: missing argument: file_name
Command> \a\aError: invalid COM port number (1..20): 21
Command> \a\aError: invalid COM port number (1..20): com0
Command> \a\aWARNING! This will alter the Diriduzede firmware!
Do you want to continue (n or y)? [n]: Diriduzede Firmware will NOT be updated!
Command> \a\aWARNING! This will alter the Diriduzede firmware!
Do you want to continue (n or y)? [n]: Diriduzede Firmware will NOT be updated!
Command> \a\aWARNING! This will alter the Diriduzede firmware!
Do you want to continue (n or y)? [n]: \a\aError: the answer is longer than 39 characters
Diriduzede Firmware will NOT be updated!
Command> \a\aWARNING! This will alter the Diriduzede firmware!
Do you want to continue (n or y)? [n]: \a\aError: the answer is longer than 39 characters
Diriduzede Firmware will NOT be updated!
Command> \a\aWARNING! This will alter the Diriduzede firmware!
Do you want to continue (n or y)? [n]: \a\aError: the answer holds a NUL byte
Diriduzede Firmware will NOT be updated!
Command> \a\aWARNING! This will alter the Diriduzede firmware!
Do you want to continue (n or y)? [n]: 
Diriduzede Firmware will NOT be updated!
Command> 
--- status
1
