#!/bin/sh
# Runs a command on an X server of its own and stops the server afterwards.
#
#   RunWithXvfb.sh SECONDS COMMAND [ARGUMENT...]
#
# Xvfb takes the first free display number (-displayfd), so that several of
# these runs and a desktop's own display do not meet. The command sees it in
# DISPLAY, with a runtime folder of its own, and is stopped after SECONDS;
# its exit status is the script's (124 when stopped).
set -u
limit=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX") || exit 1
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "RunWithXvfb: Xvfb is not installed (Debian package xvfb)" >&2
  exit 1
fi
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!

# The server writes its display number once it listens.
tries=0
while ! grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "RunWithXvfb: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done

DISPLAY=":$(cat "$work/display")"
XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export DISPLAY XDG_RUNTIME_DIR
timeout -k 5 "$limit" "$@"
