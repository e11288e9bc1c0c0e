#!/usr/bin/env bash
# corvalle.exe under Wine on a display of its own: the window opens with Qt's Windows platform and
# the Windows Vista style, searches through the tests' agent (reached by CoCreateInstance), lists
# what it found and saves a picture of itself once ready.
#   test_window_exe.sh DEPLOY_DIR SCREENSHOT_FOLDER LANGUAGE(en|ru) EXPECTED_UPDATES
set -euo pipefail
deploy=$1 screenshots=$2 language=$3 expected=$4
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture="$screenshots/corvalle-wine-$language.png"
rm -f "$picture"
mkdir -p "$screenshots"
case $language in
  ru) locale=ru_RU.UTF-8 ;;
  *) locale=C.UTF-8 ;;
esac
# The window's start-up, search and picture: a display of its own, a time limit of its own.
cd "$work"
status=0
LANG=$locale LC_ALL=$locale CORVALLE_QUIT_WHEN_READY=1 CORVALLE_SCREENSHOT="Z:$picture" \
  CORVALLE_TEST_AGENT_STATE="Z:$work/agent-state" CORVALLE_RULES="Z:$work/rules.json" \
  timeout 240 xvfb-run -a -s "-screen 0 1600x900x24" \
  "$wine" "$deploy/corvalle.exe" --search -style windowsvista > "$work/out" 2>&1 || status=$?
cat "$work/out"
fail() {
  echo "FAIL: $*"
  exit 1
}
[ "$status" -eq 0 ] || fail "corvalle.exe ended with $status"
# Qt names a plugin it can't load, and ignores a style it doesn't have.
! grep -Ei "could not (find|load) the Qt platform plugin|invalid style override|Failed to load" \
  "$work/out" || fail "a plugin did not load"
grep -q "corvalle: ready with $expected updates to install" "$work/out" ||
  fail "the window did not list $expected updates to install"
[ -s "$picture" ] || fail "no picture at $picture"
echo "PASS: the window searched, listed $expected updates and wrote $picture"
