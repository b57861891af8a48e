#!/usr/bin/env bash
# The pyramid's page in headless Chromium, opened from a file:// path with
# no network: the page loads, tiles of OpenSeadragon's first level (the
# largest level of one tile) and of the deepest level are requested, and the
# screenshot shows the picture that the renderer makes of the same view at
# the size drawn there. The wait for the tiles is on the wall clock and
# fails with a message (page_probe.py).
#   viewer_page.sh VEXMIRA-RENDER
set -euo pipefail
render=$1
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$dir"' EXIT

view=(--c -0.8,0.156 --window -1.6,1.6,-1.0,1.0)
"$render" "${view[@]}" --size 640x400 -o "$dir/p.dzi"

# No network: a namespace of its own where the system allows it, and a
# proxy nobody listens on in any case.
isolate=()
if unshare --net true 2>/dev/null; then
    isolate=(unshare --net)
fi
# Chromium is driven over its debugging pipe: the probe waits on the wall
# clock until OpenSeadragon has loaded and drawn the tiles the view needs,
# then reads the levels loaded and takes the screenshot.
chrome=("${isolate[@]}" chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --mute-audio
    --no-first-run --user-data-dir="$dir/profile" --proxy-server=127.0.0.1:9)
PAGE_PROBE_LOG="$dir/chromium.log" timeout 120 python3 "$here/page_probe.py" "file://$dir/p.html" \
    "$dir/shot.png" -- "${chrome[@]}" >"$dir/probe.txt" || {
    cat "$dir/probe.txt"
    echo "chromium's last lines:" >&2
    tail -5 "$dir/chromium.log" >&2
    exit 1
}
cat "$dir/probe.txt"
levels=$(sed -n 's/^levels: //p' "$dir/probe.txt")
# 640x400: level 10 is the picture, level 8 (160x100) the largest of one tile.
for level in 8 10; do
    if ! grep -qw "$level" <<<"$levels"; then
        echo "FAIL: no tile of level $level was loaded (loaded: ${levels:-none})" >&2
        exit 1
    fi
done

convert "$dir/shot.png" -depth 8 "$dir/shot.ppm"
read -r x y w h < <(python3 "$here/compare_region.py" locate "$dir/shot.ppm")
echo "picture drawn at $x,$y, ${w}x${h}"
"$render" "${view[@]}" --size "${w}x${h}" -o "$dir/same.ppm"
# Another C: the comparison must tell that picture apart.
"$render" --c -0.75,0.11 --window -1.6,1.6,-1.0,1.0 --size "${w}x${h}" -o "$dir/other.ppm"
python3 "$here/compare_region.py" compare "$dir/shot.ppm" "$x" "$y" "$dir/same.ppm" "$dir/other.ppm"
