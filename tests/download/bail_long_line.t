--bail: a command line over 255 characters fails and ends the run before its
tail (a download) or the answers after it are read.
--- sim
--- args --bail
--- stdin
connect 1
help                                                                                                                                                                                                                                                                    download
y
y
--- stdout startup
Command> Connecting at 9600...
TURN ON the Diriduzede or CYCLE THE POWER if it is already on.
You have 20 seconds to do this...
Connected at 9600
Command> Error: a command is longer than 255 characters
--- status
4
