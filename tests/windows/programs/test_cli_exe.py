#!/usr/bin/env python3
"""corvalle-cli.exe under Wine against the tests' agent, as a script on a Windows machine runs it:
its version, a search and an installation with their JSON documents and exit codes, the history
that a later run reads back, and an agent failure told with its code.

    test_cli_exe.py DEPLOY_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

DEPLOY = sys.argv[1]
WINE = shutil.which("wine64") or "/usr/lib/wine/wine64"
WORK = tempfile.mkdtemp()
FAILURES = []

CUMULATIVE = "5046613"  # installs, then asks for a restart
DOTNET = "5046541"
TOOL = "890830"         # installs without a restart once its licence is accepted


def cli(*arguments, fail=""):
    """Runs corvalle-cli.exe with a state of the agent kept across the test's runs."""
    environment = dict(os.environ,
                       CORVALLE_TEST_AGENT_STATE="Z:" + os.path.join(WORK, "agent-state"),
                       CORVALLE_RULES="Z:" + os.path.join(WORK, "rules.json"),
                       CORVALLE_TEST_AGENT_FAIL=fail)
    run = subprocess.run([WINE, os.path.join(DEPLOY, "corvalle-cli.exe"), *arguments],
                         cwd=WORK, env=environment, capture_output=True, text=True, timeout=240)
    return run


def exited(run, code):
    """Wine hands Linux the low 8 bits of a Windows exit code."""
    return run.returncode == code % 256


def document(run):
    try:
        return json.loads(run.stdout)
    except ValueError:
        return {}


def check(name, condition, run):
    print(("PASS " if condition else "FAIL ") + name)
    if not condition:
        FAILURES.append(name)
        print("  exit code:", run.returncode)
        print("  stdout:", run.stdout[-3000:])
        print("  stderr:", run.stderr[-3000:])


def kbs(entries):
    return sorted(kb for entry in entries for kb in entry.get("kb", []))


run = cli("--version")
check("--version names the program and its version",
      run.returncode == 0 and run.stdout.startswith("corvalle-cli "), run)

run = cli("search", "--json")
found = document(run)
updates = list(found.get("updates", {}).values())
check("search --json lists the four updates to install, exit 0",
      run.returncode == 0 and found.get("exit_code") == 0 and found.get("found_update_count") == 4
      and CUMULATIVE in str(updates) and DOTNET in str(updates), run)

run = cli("install", "--kb", TOOL, "--accept-licences", "--json")
installed = document(run)
check("install --kb installs that update alone, exit 0",
      run.returncode == 0 and installed.get("installed_update_count") == 1
      and installed.get("failed_update_count") == 0 and installed.get("changed") is True, run)

run = cli("install", "--kb", CUMULATIVE, "--json")
restart = document(run)
check("an installation that asks for a restart exits 3010",
      exited(run, 3010) and restart.get("exit_code") == 3010
      and restart.get("reboot_required") is True, run)

run = cli("history", "--json")
history = str(document(run).get("history", ""))
check("history, in a later run, tells both installations (exit 3010: the restart is pending)",
      exited(run, 3010) and f"KB{TOOL}" in history and f"KB{CUMULATIVE}" in history, run)

run = cli("search", "--json", fail="search=0x8024402C")
failed = document(run)
errors = failed.get("errors", [])
check("an agent failure is told with its code, exit 4",
      run.returncode == 4 and errors and errors[0].get("hresult_code") == 0x8024402C, run)

shutil.rmtree(WORK, ignore_errors=True)
print(f"{len(FAILURES)} checks failed" if FAILURES else "all checks passed")
sys.exit(1 if FAILURES else 0)
