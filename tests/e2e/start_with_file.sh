#!/usr/bin/env bash
# Starts the real program on a virtual display with the file names a user
# types: a name with double quotes in it, a word after one of Qt's own
# option names (-style), and a file that does not exist. The first two must
# open their file (the window title shows it) and end with F10, S (F10 opens
# "&Archivo", S chooses "&Salir"); the third must show its message and end
# with status 1. --help must answer without a display.
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/clean_session.sh"

help=$(env -u DISPLAY "$program" --help)
case $help in
    Uso:*) ;;
    *) echo "--help printed: $help" >&2; exit 1 ;;
esac

touch "$work/a \"b\".txt" "$work/doc.txt"
cd "$work"
export PROGRAM=$program
# A random first display number keeps runs that start together apart.
xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" bash -euo pipefail -c '
    # Starts the program with the given arguments, waits for the window
    # titled $1 and ends the program with the keys $2; prints its status.
    run() {
        local title=$1 keys=$2
        shift 2
        "$PROGRAM" "$@" &
        local pid=$! window status=0
        window=$(timeout 60 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n 1) || true
        if [ -z "$window" ]; then
            echo "no window titled \"$title\" for: $*" >&2
            kill "$pid" 2>/dev/null || true
            return 1
        fi
        # The keys are sent again until the program has ended, in case the
        # first ones arrive before the window takes the focus.
        for attempt in $(seq 1 20); do
            kill -0 "$pid" 2>/dev/null || break
            xdotool windowfocus --sync "$window" 2>/dev/null || true
            xdotool key --delay 150 $keys 2>/dev/null || true
            timeout 1 tail --pid="$pid" -f /dev/null || true
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "the program did not end after: $keys" >&2
            kill "$pid"
            return 1
        fi
        wait "$pid" || status=$?
        echo "$status"
    }
    status=$(run "a \"b\".txt - Vexmira" "Escape F10 s" "a \"b\".txt")
    [ "$status" = 0 ] || { echo "quoted name: status $status" >&2; exit 1; }
    status=$(run "doc.txt - Vexmira" "Escape F10 s" -style doc.txt)
    [ "$status" = 0 ] || { echo "-style doc.txt: status $status" >&2; exit 1; }
    status=$(run "Vexmira" "Return" falta.txt)
    [ "$status" = 1 ] || { echo "missing file: status $status, expected 1" >&2; exit 1; }
'
echo "quoted name and -style doc.txt opened and ended with F10, S; a missing file ended with status 1"
