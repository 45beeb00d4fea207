A whole station set-up from the command line: each -c line runs as typed at
the prompt, with no banner, summary or prompt; every one worked, so the
status is 0. The output is no terminal: no bells.
--- args -c 'configure examples/station.cfg' -c 'rules examples/filters.rules' -c 'connect 1' --command=download
--- sim
--- stdout
Configuration items processed 16
Rules processed 13, implicit 1
Connecting at 9600...
TURN ON the Diriduzede or CYCLE THE POWER if it is already on.
You have 20 seconds to do this...
Connected at 9600
Downloading Configuration succeeded
Downloading Rules succeeded
Please Power OFF the Diriduzede and power it back on to RESET it.
Disconnected
--- status
0
