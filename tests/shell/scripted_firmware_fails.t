--yes answers the firmware's question and its Enter prompt without reading
standard input, each answer shown; the loader's fatal status fails the
update, so the run ends with 4 and help does not run.
--- args --yes -c 'firmware 1 examples/firmware.hex' -c help
--- sim --fw-status 3=0x18
--- stdin
n
--- stdout
WARNING! This will alter the Diriduzede firmware!
Do you want to continue (n or y)? [n]: y

WARNING! The Diriduzede Firmware is about to be updated!
This will take less than 5 minutes.
Do NOT interrupt the process once started!
If power is interrupted during this process you may not be able
to communicate with the Diriduzede due to firmware corruption.
If this happens correct the power problem and restart this entire process.

Type the Enter key when you are ready to continue...

To begin TURN ON the Diriduzede or CYCLE THE POWER if it is already on.
You have 20 seconds to do this...
Connected at 19200



Error: Firmware updating error: fatal on Line 3- aborting!
Disconnected
Error: Firmware update failed!
\tPower cycle Diriduzede and try again!
--- status
4
