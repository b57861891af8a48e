#!/usr/bin/env bash
# The view's commands of the third round on the real program, on a virtual
# display: a drag in a mirrored window, Deshacer and Rehacer through kept
# pictures (timed), the print preview of a large window, the grid that
# follows the window, fullscreen with the keys' table and Esc (view_tools.py
# tells the steps). Screenshots go to OUT_DIR.
#   view_tools.sh PROGRAM RENDERER OUT_DIR
set -euo pipefail
program=$1 renderer=$2 out_dir=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/clean_session.sh"
mkdir -p "$out_dir"
"$renderer" -o "$work/default.ppm"
# A random first display number keeps runs that start together apart.
xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1600x1000x24" \
    python3 "$here/view_tools.py" "$program" "$renderer" "$out_dir" "$work"
