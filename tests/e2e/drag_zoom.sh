#!/usr/bin/env bash
# Runs the real program on a virtual display, brings its view to a client
# area of 640x480 and checks the picture on the screen against the headless
# renderer's, then zooms with a real mouse drag from (160, 120) to (480, 360)
# and checks the new picture the same way; then Ctrl+Z, Ctrl+Y, one wheel
# notch and "+" at the centre, each against the renderer's picture of that
# window, and last a window twice as large, whose view shows every grid point
# as a 2x2 block. Screenshots go to OUT_DIR.
#   drag_zoom.sh PROGRAM RENDERER OUT_DIR
set -euo pipefail
export PROGRAM=$1 RENDERER=$2 OUT_DIR=$3
export HELPER
HELPER="$(cd "$(dirname "$0")" && pwd)/view_picture.py"
source "$(dirname "$0")/clean_session.sh"
mkdir -p "$OUT_DIR"

"$RENDERER" -o "$work/default.ppm"
"$RENDERER" --drag 640,480,160,120,480,360 -o "$work/zoomed.ppm"
# Zooming in by 2 about the centre halves every edge exactly.
"$RENDERER" --window -0.45,0.45,-0.3,0.3 -o "$work/wheel.ppm"
"$RENDERER" --window -0.225,0.225,-0.15,0.15 -o "$work/plus.ppm"
convert "$work/plus.ppm" -scale 200% "$work/plus-large.ppm"

# A random first display number keeps runs that start together apart.
xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1600x1200x24" bash -euo pipefail -c '
    shot() { import -window root -depth 8 "$WORK/shot.ppm"; }
    "$PROGRAM" &
    pid=$!
    trap "kill $pid 2>/dev/null || true" EXIT
    window=$(timeout 60 xdotool search --sync --onlyvisible --name " - Vexmira$" | head -n 1)

    # Find the picture, then size the window so that the view has 640x480.
    found="" cw=0 ch=0
    for attempt in $(seq 1 60); do
        shot
        if found=$(python3 "$HELPER" locate "$WORK/shot.ppm" "$WORK/default.ppm"); then
            read -r x y cw ch <<<"$found"
            [ "$cw" = 640 ] && [ "$ch" = 480 ] && break
            eval "$(xdotool getwindowgeometry --shell "$window")"
            xdotool windowsize --sync "$window" $((WIDTH + 640 - cw)) $((HEIGHT + 480 - ch)) || true
        fi
        sleep 0.5
    done
    if [ "$cw" != 640 ] || [ "$ch" != 480 ]; then
        echo "could not bring the view to 640x480 (found: $found)" >&2
        exit 1
    fi
    cp "$WORK/shot.ppm" "$OUT_DIR/default-shot.ppm"
    differ=$(python3 "$HELPER" compare "$WORK/shot.ppm" "$x" "$y" "$WORK/default.ppm")
    if [ "$differ" != 0 ]; then
        echo "default picture: $differ pixels differ from the renderer" >&2
        exit 1
    fi

    # The drag: press, move, release, with real pointer events.
    xdotool mousemove $((x + 160)) $((y + 120)) mousedown 1
    xdotool mousemove $((x + 300)) $((y + 250))
    xdotool mousemove $((x + 480)) $((y + 360)) mouseup 1
    for attempt in $(seq 1 60); do
        shot
        differ=$(python3 "$HELPER" compare "$WORK/shot.ppm" "$x" "$y" "$WORK/zoomed.ppm")
        [ "$differ" = 0 ] && break
        sleep 0.5
    done
    cp "$WORK/shot.ppm" "$OUT_DIR/zoomed-shot.ppm"
    if [ "$differ" != 0 ]; then
        echo "after the drag: $differ pixels differ from the renderer" >&2
        exit 1
    fi

    # expect NAME REFERENCE [WIDTH HEIGHT]: waits for the view to show it.
    expect() {
        for attempt in $(seq 1 60); do
            shot
            differ=$(python3 "$HELPER" compare "$WORK/shot.ppm" "$x" "$y" "$2" "${@:3}")
            [ "$differ" = 0 ] && break
            sleep 0.5
        done
        cp "$WORK/shot.ppm" "$OUT_DIR/$1-shot.ppm"
        if [ "$differ" != 0 ]; then
            echo "after $1: $differ pixels differ from the renderer" >&2
            exit 1
        fi
    }
    xdotool key --window "$window" ctrl+z
    expect undo "$WORK/default.ppm"
    xdotool key --window "$window" ctrl+y
    expect redo "$WORK/zoomed.ppm"
    xdotool mousemove $((x + 320)) $((y + 240)) click 4
    expect wheel "$WORK/wheel.ppm"
    xdotool key --window "$window" plus
    expect plus "$WORK/plus.ppm"

    # Twice as large: every grid point fills its 2x2 cell.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool windowsize --sync "$window" $((WIDTH + 640)) $((HEIGHT + 480)) || true
    expect larger "$WORK/plus-large.ppm" 1280 960
'
echo "the view showed the renderer's picture before and after a drag zoom, Ctrl+Z, Ctrl+Y, a wheel notch, + and in a larger window"
