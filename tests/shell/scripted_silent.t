A silent device: connect fails, so the run ends there with status 4 and the
download is never tried (no "not Connected!" either). exit after it would
have given 0. A line after the message says what nothing received means.
--- args -c 'connect 1' -c download -c exit
--- sim --silent
--- stdout
Connecting at 9600...
TURN ON the Diriduzede or CYCLE THE POWER if it is already on.
You have 20 seconds to do this...
Error: did not receive the Diriduzede prompt!
Expected: Diriduzede
Got: length 0 (0x0):
nothing received in 20 s: check the power, the cable and the port
--- status
4
