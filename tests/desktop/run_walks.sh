#!/usr/bin/env bash
# Runs the keyboard walks of walks.py on a real X desktop: Xvfb, a window
# manager (openbox) so that windows are activated and focused as on a user's
# desktop, and a session bus. Usage: run_walks.sh STAGE_DIR WORK_DIR [walk ...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
stage="$1"; work="$2"; shift 2
for tool in xvfb-run openbox xdotool dbus-run-session import; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup" >&2; exit 1; }
done
rm -rf "$work"; mkdir -p "$work"
export work here stage
exec xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- bash -c '
  openbox >/dev/null 2>&1 & wm=$!
  sleep 0.7
  export QT_XCB_NO_XI2_MOUSE=1  # Qt under Xvfb ignores XTEST clicks sent through XInput2
  unset QT_QPA_PLATFORM         # the suite runs offscreen; these walks need the X server
  rc=0
  python3 "$here/walks.py" "$stage" "$work" "$@" || rc=$?
  kill $wm 2>/dev/null || true
  exit $rc' walks "$@" 2> >(grep -v "dbus-daemon" >&2)
