--bail at the prompt: the download refused five times fails, which ends the
run with status 4; the configure after it never runs. Each number in a
message is followed by its meaning.
--- args --bail
--- sim --nak 1 --nak-times 5
--- stdin
connect 1
download
yes
yes
configure examples/station.cfg
--- stdout startup
Command> Connecting at 9600...
TURN ON the Diriduzede or CYCLE THE POWER if it is already on.
You have 20 seconds to do this...
Connected at 9600
Command> Warning: Configuration file has not yet been processed!
Do you want to use the Default Configuration? (yes|no) [no]: \

Warning: Rules file has not yet been processed!
Do you  want to use the Implicit Rule only without specific rules?
(yes|no) [no]: \
Error: writing Configuration command failed: -6
-6 means: the Diriduzede refused the packet 5 times (NAK)
Error: Download failed: -1
-1 means: the command packet of the configuration failed
Please Power OFF the Diriduzede and power it back on to RESET it.
Disconnected
--- status
4
