# Sourced by the end-to-end scripts: a throw-away home and runtime folder for
# the program ($work, also exported as WORK), removed at exit, and no Qt
# platform settings taken from the caller's environment.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run WORK=$work
mkdir -m 700 "$work/run"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
