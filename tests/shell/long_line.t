# A command line longer than 255 characters is refused whole with one line and
# nothing of it runs, however it ends (exit at its end); a line of exactly 255
# runs, also before a CR LF. A CR before the LF belongs to the line end.
--- stdin
                                                                                                                                                                                                                                                               xyzwunknown2
                                                                                                                                                                                                                                                         drules
                                                                                                                                                                                                                                                         drules\r
                                                                                                                                                                                                                                                            exit
                                                                                                                                                                                                                                                            exit\r
xx\r
x\r
--- stdout startup
Command> \a\aError: a command is longer than 255 characters
Command> No Rules are configured!  Implicit Rule Action is Pass
Command> No Rules are configured!  Implicit Rule Action is Pass
Command> \a\aError: a command is longer than 255 characters
Command> \a\aError: a command is longer than 255 characters
Command> \a\aError: unknown command: xx
Command> \
--- status
0
