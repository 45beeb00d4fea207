What fails and what does not: help, dconfigure and disconnect never fail
(even "not Connected!"); an empty line is no command, so "." repeats the
disconnect; exit ends early with 0 and the unknown word after it never runs.
--- args -c help -c dconfigure -c disconnect -c '' -c . -c 'x' -c 'bogus'
--- stdout re
\n\t\tCommand Summary:\n(.*\n)+Error: not Connected!\nError: not Connected!
--- status
0
