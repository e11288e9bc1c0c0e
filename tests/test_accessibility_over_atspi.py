#!/usr/bin/env python3
"""The real program walked as a screen reader walks it, over AT-SPI: on a demo machine made by
corvalle-sim, the search button is found by its name and pressed through its action, then the
search's updates are found in the Windows Update list by their titles.

Usage: test_accessibility_over_atspi.py CORVALLE CORVALLE_SIM
Run on an accessibility bus (tests/with_accessibility_bus.sh). Exits 77 (skipped) without
pyatspi.
"""

import json
import os
import subprocess
import sys
import tempfile
import time



def use_this_sessions_bus():
    """Points libatspi at this D-Bus session's accessibility bus. It looks on the X display first,
    where a run beside this one on the same display may have left its own bus."""
    address = subprocess.run(
        ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
         "/org/a11y/bus", "org.a11y.Bus.GetAddress"], capture_output=True, text=True).stdout
    if address.strip():
        os.environ["AT_SPI_BUS_ADDRESS"] = address.strip()


use_this_sessions_bus()
try:
    import pyatspi
except ImportError:
    print("SKIP: needs python3-pyatspi (scripts/setup.sh installs it)")
    sys.exit(77)

APPEARANCE_SECONDS = 60
SEARCH_SECONDS = 120
POLL_SECONDS = 0.2
# Updates of the demo machine that a search offers for installation.
EXPECTED_KBS = ["KB5072215", "KB890830"]


class TimedOut(Exception):
    pass


def wait_for(what, seconds, find):
    """find()'s first true answer; TimedOut naming what was awaited when there is none in time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree changes under the walk: try again
            found = None
        if found:
            return found
        time.sleep(POLL_SECONDS)
    raise TimedOut(f"no {what} after {seconds} s")


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def descendant(root, role, name):
    return pyatspi.findDescendant(
        root, lambda node: node is not None and node.getRole() == role and node.name == name)


def press(node):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    for i, action in enumerate(names):
        if action.lower() in ("press", "click"):
            actions.doAction(i)
            return
    raise AssertionError(f"'{node.name}' offers no press action, only {names}")


def titles_to_install(corvalle_sim, machine):
    """The expected updates' titles by their KB numbers, as the machine's profile has them."""
    profile = json.loads(
        subprocess.run([corvalle_sim, "show", machine], check=True, capture_output=True,
                       text=True).stdout)
    titles = [update["title"] for update in profile["updates"]]
    return {kb: next(t for t in titles if kb in t) for kb in EXPECTED_KBS}


def main():
    corvalle, corvalle_sim = (os.path.abspath(path) for path in sys.argv[1:3])
    with tempfile.TemporaryDirectory() as folder:
        machine = os.path.join(folder, "machine")
        subprocess.run([corvalle_sim, "create", machine], check=True, capture_output=True)
        titles = titles_to_install(corvalle_sim, machine)
        # The program finds the bus through the session, as a program on a desktop does.
        environment = {name: value for name, value in os.environ.items()
                       if name != "AT_SPI_BUS_ADDRESS"}
        environment.update(CORVALLE_MACHINE=machine,
                           CORVALLE_DOWNLOAD_HOST="127.0.0.1:1",
                           CORVALLE_RULES=os.path.join(folder, "rules.json"),
                           XDG_CONFIG_HOME=os.path.join(folder, "config"))
        program = subprocess.Popen([corvalle], env=environment, cwd=folder)
        try:
            app = wait_for("accessible application 'Corvalle' on the bus", APPEARANCE_SECONDS,
                           lambda: application("Corvalle"))
            search = wait_for("push button 'Check for updates'", APPEARANCE_SECONDS,
                              lambda: descendant(app, pyatspi.ROLE_PUSH_BUTTON,
                                                 "Check for updates"))
            press(search)
            for kb, title in titles.items():
                row = wait_for(f"list item '{title}'", SEARCH_SECONDS,
                               lambda: descendant(app, pyatspi.ROLE_LIST_ITEM, title))
                print(f"found: {title} ({row.description})")
                if kb not in row.description:
                    print(f"FAIL: the row's description doesn't name {kb}")
                    return 1
        except TimedOut as error:
            print(f"FAIL: {error}")
            return 1
        finally:
            program.terminate()
            program.wait(timeout=30)
    return 0


if __name__ == "__main__":
    sys.exit(main())
