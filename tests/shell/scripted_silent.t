A silent device: connect fails, so the run ends there with status 4 and the
download is never tried (no "not Connected!" either). exit after it would
have given 0.
--- args -c 'connect 1' -c download -c exit
--- sim --silent
--- stdout
Connecting at 9600...
TURN ON the Diriduzede or CYCLE THE POWER if it is already on.
You have 20 seconds to do this...
Error: did not receive the Diriduzede prompt!
Expected: Diriduzede
Got: length 0 (0x0):
--- status
4
