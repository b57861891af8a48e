#!/usr/bin/env bash
# Runs one of the Python end-to-end scripts (its docstring tells the steps)
# against the real program on a virtual display of its own, in a throw-away
# session. Screenshots go to OUT_DIR.
#   on_display.sh SCRIPT SCREEN PROGRAM RENDERER OUT_DIR
# SCREEN is the display's size, e.g. 1024x768.
set -euo pipefail
script=$1 screen=$2 program=$3 renderer=$4 out_dir=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/clean_session.sh"
mkdir -p "$out_dir"
# A random first display number keeps runs that start together apart.
xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 ${screen}x24" \
    python3 "$here/$script" "$program" "$renderer" "$out_dir" "$work" "$here/../../scripts/julia-point"
