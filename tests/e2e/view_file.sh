#!/usr/bin/env bash
# Saves a view 1e-120 wide, starts the program again with the file, exports
# the picture and opens an empty file, on a virtual display as a user would
# (view_file.py tells the steps). Screenshots of failures go to OUT_DIR.
#   view_file.sh PROGRAM RENDERER OUT_DIR
set -euo pipefail
program=$1 renderer=$2 out_dir=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/clean_session.sh"
mkdir -p "$out_dir"
# A random first display number keeps runs that start together apart.
xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" \
    python3 "$here/view_file.py" "$program" "$renderer" "$out_dir" "$work" "$here/../../scripts/julia-point"
