# A command line holding a NUL byte is refused whole with one line: neither the
# command before the NUL nor the text after it runs, and "." still repeats the
# line before it.
--- stdin
drules
x\0garbage
help\0
.
\0
--- stdout startup
Command> No Rules are configured!  Implicit Rule Action is Pass
Command> \a\aError: a command holds a NUL byte
Command> \a\aError: a command holds a NUL byte
Command> No Rules are configured!  Implicit Rule Action is Pass
Command> \a\aError: a command holds a NUL byte
Command> 
--- status
1
