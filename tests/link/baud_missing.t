baud with no rate while connected: the missing-argument message, and the
link stays up, so disconnect closes it.
--- sim
--- stdin
connect 1
baud
baud ,
disconnect
x
--- stdout startup
Command> Connecting at 9600...
\a\aTURN ON the Diriduzede or CYCLE THE POWER if it is already on.
You have 20 seconds to do this...
\aConnected at 9600
Command> \a\aError: missing argument: baud
Command> \a\aError: missing argument: baud
Command> Disconnected
Command> \
