#!/usr/bin/env bash
# scripts/slurm-render on a real one-node Slurm, started here on loopback
# and stopped at the end: an 8-task array gives files byte-identical to a
# single run for a film, a poster and a pyramid, and a task cancelled
# midway and run again completes the set.
#   slurm_gate.sh VEXMIRA-RENDER
set -euo pipefail
render=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
slurm_render=$here/../../scripts/slurm-render
if [ "$(id -u)" -ne 0 ]; then
    echo "slurm_gate: the daemons need root; skipped"
    exit 0
fi
dir=$(mktemp -d)
# shellcheck source=tests/cluster/slurm_cluster.sh
. "$here/slurm_cluster.sh"
trap 'stop_cluster "$dir/cluster"; [ -n "${KEEP:-}" ] || rm -rf "$dir"' EXIT
start_cluster "$dir/cluster"

passed=0 failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=$((failed + 1))
}
# wait_jobs ID...: until none of the jobs is queued or running, 60 s at most.
wait_jobs() {
    local ids
    ids=$(IFS=,; echo "$*")
    for _ in $(seq 240); do
        [ -n "$(squeue -h -j "$ids" 2>/dev/null)" ] || return 0
        sleep 0.25
    done
    fail "jobs $ids still queued after 60 s"
    squeue >&2
    scancel "$@" || true
}
# run_array NAME OPTIONS...: slurm-render in folder NAME and a single run in
# NAME.single; then both folders must hold the same files, byte for byte.
run_array() {
    local name=$1 line array last
    shift
    mkdir -p "$dir/$name" "$dir/$name.single"
    (cd "$dir/$name.single" && "$render" "$@") || fail "$name: the single run failed"
    line=$(cd "$dir/$name" && "$slurm_render" --tasks 8 --render "$render" -- "$@" | tail -1)
    array=$(awk '{ print $3 }' <<<"${line//,/}")
    last=$(awk '{ print $6 }' <<<"$line")
    wait_jobs "$array" "$last"
    compare "$name"
}
compare() {
    local name=$1 files
    files=$(cd "$dir/$name.single" && find . -type f | sort)
    [ -n "$files" ] || fail "$name: the single run wrote nothing"
    while IFS= read -r f; do
        if ! cmp -s "$dir/$name.single/$f" "$dir/$name/$f"; then
            fail "$name: $f differs from the single run's (or is missing)"
            cat "$dir/$name"/*.slurm/*.log >&2 2>/dev/null || true
            return
        fi
    done <<<"$files"
    echo "$name: $(wc -l <<<"$files") files identical to the single run"
    passed=$((passed + 1))
}

run_array film --precision double --grid 64x48 --c -0.8,0.156 --frames 20 --to -0.25,0.15,-0.1,0.2 -o zoom.png
run_array poster --size 300x203 --supersample 2 -o poster.png
[ ! -e "$dir/poster/poster.slurm/strip-0.png" ] || fail "poster: the strips were left behind"
run_array pyramid --size 600x300 -o pyramid.dzi

# A task cancelled while it runs: its last job can never start; the task run
# again with --resume, and a new last job, complete the pyramid. Task 3 runs
# the renderer through a wrapper that freezes it a moment after it starts
# (once), so that the cancel finds it midway however busy the machine is.
name=resumed
view=(--size 1400x1000 --max-iter 20000 -o big.dzi)
frozen=$dir/$name.frozen
cat >"$dir/hold3" <<HOLD
#!/usr/bin/env bash
if [ "\${SLURM_ARRAY_TASK_ID:-}" != 3 ] || [ -e "$frozen" ]; then
    exec "$render" "\$@"
fi
"$render" "\$@" &
sleep 0.1
kill -STOP \$! 2>/dev/null && touch "$frozen" || touch "$frozen.late"
wait
HOLD
chmod +x "$dir/hold3"
mkdir -p "$dir/$name" "$dir/$name.single"
(cd "$dir/$name.single" && "$render" "${view[@]}")
line=$(cd "$dir/$name" && "$slurm_render" --tasks 8 --render "$dir/hold3" -- "${view[@]}" | tail -1)
array=$(awk '{ print $3 }' <<<"${line//,/}")
last=$(awk '{ print $6 }' <<<"$line")
for _ in $(seq 600); do
    [ ! -e "$frozen" ] && [ ! -e "$frozen.late" ] || break
    sleep 0.1
done
[ -e "$frozen" ] || fail "resumed: task 3 was not caught running (it had ended, or never started in 60 s)"
scancel "${array}_3"
wait_jobs "$array"
scancel "$last"
before=$(find "$dir/$name/big_files" -name '*.png' | wc -l)
all=$(find "$dir/$name.single/big_files" -name '*.png' | wc -l)
echo "resumed: $before of $all tiles before the task ran again"
[ "$before" -gt 0 ] && [ "$before" -lt "$all" ] || fail "resumed: the cancel did not leave a part of the tiles"
line=$("$slurm_render" --resume "$dir/$name/big.slurm" --only 3 | tail -1)
wait_jobs "$(awk '{ print $3 }' <<<"${line//,/}")" "$(awk '{ print $6 }' <<<"$line")"
compare "$name"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
