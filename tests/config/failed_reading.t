A configuration reading that fails once its file is open counts as not
processed: download asks again before it sends the partly read image. A file
that does not open leaves the flag as it was.
--- file good.cfg
call ab1cde
ssid 3
--- file broken.cfg
call ab1cde
ssid 16
--- sim
--- stdin
configure good.cfg
configure missing.cfg
connect 1
download
no
configure broken.cfg
download
no
x
--- stdout startup
Command> Configuration items processed 2
Command> \a\aError: cannot open missing.cfg
\a\aError: Configuration processing failed
Command> Connecting at 9600...
\a\aTURN ON the Diriduzede or CYCLE THE POWER if it is already on.
You have 20 seconds to do this...
\aConnected at 9600
Command> 
\a\aWarning: Rules file has not yet been processed!
Do you  want to use the Implicit Rule only without specific rules?
(yes|no) [no]: \a\aDownload Aborted!
Command> \a\aError: line 2: invalid SSID argument range [0..15]: 16: ssid 16
\a\aError: Configuration processing failed
Command> \a\aWarning: Configuration file has not yet been processed!
Do you want to use the Default Configuration? (yes|no) [no]: \a\aDownload Aborted!
Command> \
