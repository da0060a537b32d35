#!/usr/bin/python3
"""A start that goes well says nothing: without XDG_RUNTIME_DIR (over ssh, under xvfb-run) Qt
makes a runtime directory of its own, and its warning of that must not reach the terminal, nor
anything else, whatever the runtime directory is; the window still shows and closes with 0."""
from e2e import *

runtime = os.path.join(TMP, "runtime")
os.makedirs(runtime, mode=0o700)
# (case, environment to add, variables to unset)
CASES = [
    ("no XDG_RUNTIME_DIR", {}, ["XDG_RUNTIME_DIR"]),
    ("an empty XDG_RUNTIME_DIR", {"XDG_RUNTIME_DIR": ""}, []),
    ("a private XDG_RUNTIME_DIR", {"XDG_RUNTIME_DIR": runtime}, []),
]
for case, env, unset in CASES:
    program = Program(env, unset=unset)
    program.main_window()
    rc = program.close()
    check_eq("%s: closing the window ends the program with 0" % case, rc, 0)
    check_eq("%s: the program says nothing" % case, program.output(), "")
    program.stop()
finish()
