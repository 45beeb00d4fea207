A command line over 255 characters whose tail is a command: none of it runs,
so the answers after it meet the prompt and nothing is downloaded.
--- sim
--- stdin
connect 1
help                                                                                                                                                                                                                                                                    download
y
y
disconnect
x
--- stdout startup
Command> Connecting at 9600...
\a\aTURN ON the Diriduzede or CYCLE THE POWER if it is already on.
You have 20 seconds to do this...
\aConnected at 9600
Command> \a\aError: a command is longer than 255 characters
Command> \a\aError: unknown command: y
Command> \a\aError: unknown command: y
Command> Disconnected
Command> \
--- status
0
