#!/usr/bin/env bash
# The demo: the stand-in host carries out the sample task file of examples/
# in a copy of this folder and protects the sample PDFs; then a reader opens
# one of them through the host without typing a password, and qpdf, which has
# no password, refuses it.
#
#   BUILD_DIR     the build folder (default: build beside examples/)
#   DEMO_SECONDS  how long the host may serve at most (default: 60)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_dir="${BUILD_DIR:-$here/../build}"
acrohost="$build_dir/bin/acrohost"
seconds="${DEMO_SECONDS:-60}"

if [ ! -x "$acrohost" ]; then
  echo "demo: $acrohost is missing; build first (./setup.sh demo builds and runs the demo)" >&2
  exit 1
fi
if ! command -v qpdf >/dev/null 2>&1; then
  echo "demo: qpdf is missing (Debian package qpdf)" >&2
  exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/plimopdf-demo.XXXXXX")"
cp -R "$here/documents" "$here/Task1.vbc" "$work/"
mkdir "$work/protected" "$work/config"
task="$work/Task1.vbc"

# The demo's own settings: the password key is made in the copy, not in the
# user's configuration. Without a display, Qt runs off screen.
export XDG_CONFIG_HOME="$work/config"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi

echo "demo: the host carries out $task"
# --until-idle: the host stops as soon as no task file is waiting or at work;
# --seconds bounds the wait should the task never end.
served=0
"$acrohost" serve "$work" --until-idle --seconds "$seconds" >"$work/acrohost.log" 2>&1 || served=$?
state="$(sed -n 's/^State=//p' "$task" | head -n 1 | tr -d '\r')"

if [ "$served" -ne 0 ]; then
  echo "demo: the host could not serve (exit status $served); its output:" >&2
  cat "$work/acrohost.log" >&2
  exit 1
fi
if [ "$state" != "Finished" ]; then
  echo "demo: the task did not finish (State=${state:-none}); the task file and the host's output:" >&2
  cat "$task" "$work/acrohost.log" >&2
  exit 1
fi

echo "demo: $(grep -m 1 '^task ' "$work/acrohost.log"); the task's log:"
sed -n '/^\[Log\]/,/^$/p' "$task" | sed '1d;/^$/d;s/^/    /'
echo
echo "demo: the protected files are in $work/protected/"
status=0
for pdf in "$work"/protected/*.pdf; do
  if qpdf --requires-password "$pdf"; then
    echo "    $pdf: qpdf --requires-password: it needs a password"
  else
    echo "    $pdf: qpdf --requires-password: it does NOT need a password" >&2
    status=1
  fi
done

# The reader's side: one protected file opened through the host, whose
# plug-in takes the user password from the key file; nobody types one.
reader_pdf="$(ls "$work"/protected/*.pdf | head -n 1)"
quoted="$(printf '%s' "$reader_pdf" | sed 's/[\\"]/\\&/g')"
printf 'open "%s"\nreader-info\nclose\n' "$quoted" >"$work/reader.txt"
echo
echo "demo: a reader opens $reader_pdf through the host (no password typed):"
if "$acrohost" run "$work/reader.txt" >"$work/reader.log" 2>&1 &&
   ! grep -q '^password dialog' "$work/reader.log"; then
  sed -n 's/^reader: /    /p' "$work/reader.log"
else
  echo "demo: the host did not open it without a password; its output:" >&2
  cat "$work/reader.log" >&2
  status=1
fi
echo
echo "demo: without the key file there is no password, and qpdf refuses the same file:"
if refusal="$(qpdf --check "$reader_pdf" 2>&1)"; then
  echo "    qpdf --check: it opened WITHOUT a password" >&2
  status=1
else
  printf '%s\n' "$refusal" | head -n 1 | sed 's/^/    qpdf --check: /'
fi
echo
echo "demo: their passwords derive from the key file $XDG_CONFIG_HOME/PlimoPdf/password.key"
echo "demo: the originals are in $work/documents/; remove $work when done"
exit "$status"
