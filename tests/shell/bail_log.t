Output for a log (--bail, standard output no terminal): no bell anywhere,
and the firmware progress as whole lines, one for each tenth and the last
at 100 %, instead of carriage-return redraws. The failed rules ends the run.
--- args --bail
--- sim
--- stdin
configure examples/station.cfg
firmware 1 examples/firmware.hex
y

rules nosuch.rules
angles
--- stdout startup
Command> Configuration items processed 16
Command> WARNING! This will alter the Diriduzede firmware!
Do you want to continue (n or y)? [n]: 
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


 \?\?s TTC  \?\?s 10.2% ======
 \?\?s TTC  \?\?s 20.4% ============
 \?\?s TTC  \?\?s 30.6% ==================
 \?\?s TTC  \?\?s 40.7% ========================
 \?\?s TTC  \?\?s 50.0% =============================
 \?\?s TTC  \?\?s 60.2% ===================================
 \?\?s TTC  \?\?s 70.4% =========================================
 \?\?s TTC  \?\?s 80.6% ===============================================
 \?\?s TTC  \?\?s 90.7% =====================================================
 \?\?s TTC  \?\?s 100.0%===========================================================

Disconnected
Firmware update succeeded!

Power cycle Diriduzede!
Don't forget to Configure Operating Parameters, Process Rules
and Download these to the Diriduzede!
Command> Error: cannot open nosuch.rules
reason: No such file or directory
Error: Rule processing failed
--- status
4
