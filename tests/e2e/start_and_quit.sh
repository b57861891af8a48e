#!/usr/bin/env bash
# Starts the real program on a virtual display, checks that its window
# appears with the title of a new document, and ends it with "&Salir" from
# the keyboard (Alt+A opens "&Archivo", S chooses "&Salir"). The settings go
# to a temporary folder. Without any display, or with one that cannot be
# opened, it must say so in Spanish and end with status 1.
set -euo pipefail
program=$1
source "$(dirname "$0")/clean_session.sh"

status=0
message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1 >/dev/null) || status=$?
if [ "$status" != 1 ] || [[ "$message" != "vexmira: no se encuentra ninguna pantalla"* ]]; then
    echo "without a display: status $status, message: $message" >&2
    exit 1
fi

# A display that no server answers: the same, with the display's name.
status=0
message=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:987 "$program" 2>&1 >/dev/null) || status=$?
if [ "$status" != 1 ] || [ "$message" != "vexmira: no se puede abrir la pantalla «:987». Compruebe que DISPLAY nombra una pantalla en marcha, o inícielo en una pantalla virtual: xvfb-run vexmira" ]; then
    echo "with an unreachable display: status $status, message: $message" >&2
    exit 1
fi

export PROGRAM=$program
# A random first display number keeps runs that start together apart.
xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" bash -euo pipefail -c '
    "$PROGRAM" &
    pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name " - Vexmira$" | head -n 1)
    title=$(xdotool getwindowname "$window")
    if [ "$title" != "Sin título - Vexmira" ]; then
        echo "unexpected window title: $title" >&2
        kill "$pid"
        exit 1
    fi
    # The keys are sent again until the program has ended, in case the
    # first ones arrive before the window takes the focus.
    for attempt in $(seq 1 20); do
        kill -0 "$pid" 2>/dev/null || break
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        xdotool key --delay 150 Escape alt+a s 2>/dev/null || true
        timeout 1 tail --pid="$pid" -f /dev/null || true
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the program did not end after Alt+A, S" >&2
        kill "$pid"
        exit 1
    fi
    wait "$pid"
'
settings="$XDG_CONFIG_HOME/vexmira/Vexmira.ini"
if [ ! -f "$settings" ]; then
    echo "no settings file at $settings" >&2
    exit 1
fi
echo "window \"Sin título - Vexmira\" appeared and ended with &Salir"
