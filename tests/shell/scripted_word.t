An unknown command word fails like any other failure.
--- args -c angle -c 'xyz 1' -c help
--- stdout re
(.*\n)+Error: unknown command: xyz
--- status
4
