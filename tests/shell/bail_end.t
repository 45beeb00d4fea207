--bail: the end of the input after no failure is 0; a "no" to a question of
download, or the firmware's "will NOT be updated", would have failed.
--- args --bail
--- stdin
angles
drules
--- stdout re
(.*\n)*Command> (.*\n)+Command> No Rules are configured!.*\nCommand> 
--- status
0
