#!/usr/bin/env bash
# Zooms the real program on a virtual display with about 50 drags of x4 into
# an edge of the set, past a width of 1e-30, checks Copiar's text against the
# renderer there, pastes a view 1,000 digits deep and undoes every step back
# to the first picture (deep_zoom.py tells the steps). Screenshots go to
# OUT_DIR.
#   deep_zoom.sh PROGRAM RENDERER OUT_DIR
set -euo pipefail
program=$1 renderer=$2 out_dir=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/clean_session.sh"
mkdir -p "$out_dir"
# A random first display number keeps runs that start together apart.
xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" \
    python3 "$here/deep_zoom.py" "$program" "$renderer" "$out_dir" "$work" "$here/../../scripts/julia-point"
