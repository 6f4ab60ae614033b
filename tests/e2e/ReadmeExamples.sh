#!/usr/bin/env bash
# Runs the example blocks of README.md and docs/*.md, in the order they
# appear, in a scratch copy, and fails on the first one that exits non-zero.
#
#   ReadmeExamples.sh SOURCE BUILD WORK
#
# A runnable block is a fenced block right after a line
#
#   <!-- example: FOLDER -->
#
# FOLDER is where the block runs, relative to the repository's root (".",
# "build/try", "examples"); it must exist by then (the root's copy holds
# examples/, and build/ with links to the build's bin/, lib/ and tests/).
# Each block runs on its own in `bash -e -o pipefail`, with HOME in the
# scratch folder (so the password key is made there), LANG=C and Qt's
# offscreen platform.
set -euo pipefail

source_dir="$1"
build_dir="$2"
work="$3"

rm -rf "$work"
root="$work/root"
mkdir -p "$root/build" "$work/home" "$work/blocks"
cp -R "$source_dir/examples" "$root/examples"
for sub in bin lib tests; do
  ln -s "$build_dir/$sub" "$root/build/$sub"
done

documents=("$source_dir/README.md")
for doc in "$source_dir"/docs/*.md; do
  [ -e "$doc" ] && documents+=("$doc")
done

# Cut the blocks out: blocks/N.sh with the block, blocks/N.where with
# "FOLDER<TAB>FILE:LINE".
count=0
for doc in "${documents[@]}"; do
  count="$(awk -v out="$work/blocks" -v n="$count" -v name="${doc#"$source_dir"/}" '
    function finish() { close(file); n++ }
    state == 2 && /^ *```/ { finish(); state = 0; next }
    state == 2 { print > file; next }
    state == 1 && /^ *```/ {
      state = 2; file = out "/" n ".sh"
      printf "%s\t%s:%d\n", folder, name, NR > (out "/" n ".where"); close(out "/" n ".where")
      printf "" > file
      next
    }
    state == 1 && /^ *$/ { next }
    state == 1 { printf "%s:%d: an example marker without a fenced block after it\n", name, marker > "/dev/stderr"; bad = 1; exit 3 }
    /^<!-- example: .* -->$/ {
      folder = $0; sub(/^<!-- example: /, "", folder); sub(/ -->$/, "", folder)
      state = 1; marker = NR; next
    }
    END { if (bad) exit 3; if (state != 0) { printf "%s: the last example block is not closed\n", name > "/dev/stderr"; exit 3 } print n }
  ' "$doc")"
done

if [ "$count" -eq 0 ]; then
  echo "no example blocks found (marker: <!-- example: FOLDER -->)" >&2
  exit 1
fi

export HOME="$work/home"
unset XDG_CONFIG_HOME LC_ALL LC_MESSAGES
export LANG=C QT_QPA_PLATFORM=offscreen

for ((i = 0; i < count; i++)); do
  IFS=$'\t' read -r folder where <"$work/blocks/$i.where"
  if [ ! -d "$root/$folder" ]; then
    echo "$where: the example's folder $folder does not exist" >&2
    exit 1
  fi
  if ! (cd "$root/$folder" && timeout 120 bash -e -o pipefail "$work/blocks/$i.sh") >"$work/blocks/$i.log" 2>&1; then
    echo "$where: the example run in $folder failed; the block:" >&2
    sed 's/^/    /' "$work/blocks/$i.sh" >&2
    echo "its output:" >&2
    sed 's/^/    /' "$work/blocks/$i.log" >&2
    exit 1
  fi
  echo "$where: passed (in $folder)"
done
echo "$count example blocks ran"
