#!/bin/sh
# Runs one check of atspi_e2e.py against a program on the X server in DISPLAY, inside a private
# session bus with its own accessibility bus. Fails, saying what is missing, when a piece of the
# accessibility stack is not installed (scripts/setup installs it).
# Usage: run.sh tree|keyboard PROGRAM
set -eu
check="$1"
program="$2"
here="$(cd "$(dirname "$0")" && pwd)"

missing=""
[ -n "${DISPLAY:-}" ] || missing="$missing an-X-server(DISPLAY)"
command -v dbus-run-session >/dev/null 2>&1 || missing="$missing dbus-run-session(dbus-daemon)"
command -v xdotool >/dev/null 2>&1 || missing="$missing xdotool"
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher="$candidate" && break
done
[ -n "$launcher" ] || missing="$missing at-spi-bus-launcher(at-spi2-core)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing="$missing pyatspi(python3-pyatspi)"
if [ -n "$missing" ]; then
  echo "accessibility end-to-end test cannot run; missing:$missing" >&2
  exit 1
fi

# Inside the private session bus: the accessibility bus first, then the check starts the program.
exec dbus-run-session -- sh -c '
  "$0" --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  trap "kill $launcher 2>/dev/null" EXIT
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 /usr/bin/python3 "$1" "$2" "$3"
' "$launcher" "$here/atspi_e2e.py" "$check" "$program"
