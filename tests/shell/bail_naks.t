--bail at the prompt: the download refused five times fails, which ends the
run with status 4; the configure after it never runs.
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
Error: Download failed: -1
Please Power OFF the Diriduzede and power it back on to RESET it.
Disconnected
--- status
4
