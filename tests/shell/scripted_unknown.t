A missing argument is a failure: it ends the run with 4 and help does not run.
--- args -c 'drules' -c 'conf' -c 'help'
--- stdout re
No Rules are configured!.*\nError: missing argument: file_name
--- status
4
