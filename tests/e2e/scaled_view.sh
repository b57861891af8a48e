#!/usr/bin/env bash
# Runs the real program on a virtual display with QT_SCALE_FACTOR=2 and checks
# that the first picture fills the view: each pixel of the 640x480 client area
# is a 2x2 block of screen pixels with the colour the headless renderer gives
# that point, and no black lattice shows between them. The screenshot goes to
# OUT_DIR.
#   scaled_view.sh PROGRAM RENDERER OUT_DIR
set -euo pipefail
export PROGRAM=$1 RENDERER=$2 OUT_DIR=$3
export HELPER
HELPER="$(cd "$(dirname "$0")" && pwd)/view_picture.py"
source "$(dirname "$0")/clean_session.sh"
mkdir -p "$OUT_DIR"
unset QT_AUTO_SCREEN_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
export QT_SCALE_FACTOR=2

"$RENDERER" -o "$work/default.ppm"

cat >"$work/blocks.py" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from view_picture import read_ppm, pixel
shot = read_ppm(sys.argv[2])
x0, y0 = int(sys.argv[3]), int(sys.argv[4])
render = read_ppm(sys.argv[5])
print(sum(1 for y in range(960) for x in range(1280)
          if pixel(shot, x0 + x, y0 + y) != pixel(render, x // 2, y // 2)))
EOF

# A random first display number keeps runs that start together apart; the
# screen is large enough for the whole window at twice the size.
xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 2048x1536x24" bash -euo pipefail -c '
    shot() { import -window root -depth 8 "$WORK/shot.ppm"; }
    "$PROGRAM" &
    pid=$!
    trap "kill $pid 2>/dev/null || true" EXIT
    timeout 60 xdotool search --sync --onlyvisible --name " - Vexmira$" >/dev/null

    found="" differ=""
    for attempt in $(seq 1 60); do
        shot
        if found=$(python3 "$HELPER" locate "$WORK/shot.ppm" "$WORK/default.ppm"); then
            read -r x y cw ch <<<"$found"
            if [ "$cw" -ge 1280 ] && [ "$ch" -ge 960 ]; then
                differ=$(python3 "$WORK/blocks.py" "$(dirname "$HELPER")" "$WORK/shot.ppm" "$x" "$y" "$WORK/default.ppm")
                [ "$differ" = 0 ] && break
            fi
        fi
        sleep 0.5
    done
    cp "$WORK/shot.ppm" "$OUT_DIR/scaled-shot.ppm"
    if [ "$differ" != 0 ]; then
        echo "at scale 2 the view does not show the picture in 2x2 blocks (found: $found, differing pixels: $differ)" >&2
        exit 1
    fi
'
echo "at scale 2 the view showed the renderer's picture, each point as a 2x2 block"
