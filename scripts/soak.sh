#!/usr/bin/env bash
# A long random walk: scripts/soak.sh MINUTES [SEED]
#
# Runs the headless random walker (soundalike --headless --monkey) for MINUTES on a fresh data
# folder, checking the game's invariants after every action, and samples the walker's resident
# size every few seconds. It fails when an invariant breaks (the whole walk is kept for
# --script ... --check) or when the resident size keeps growing over the second part of the
# soak. SOUNDALIKE_EXE chooses the binary (default build/app/soundalike).
set -euo pipefail

minutes=${1:-}
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
    echo "usage: scripts/soak.sh MINUTES [SEED]" >&2
    exit 2
fi
seed=${2:-$(( (RANDOM << 15) | RANDOM ))}
exe=${SOUNDALIKE_EXE:-build/app/soundalike}
[ -x "$exe" ] || { echo "soak: no game at $exe (build it first)" >&2; exit 2; }
interval=${SOAK_SAMPLE_SECONDS:-5}

work=$(mktemp -d "${TMPDIR:-/tmp}/soundalike-soak-XXXXXX")
keep=0
cleanup() {
    if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
    if [ "$keep" = 0 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

echo "soak: $minutes min, seed $seed, in $work"
"$exe" --headless --monkey 100000000 --seed "$seed" --data-dir "$work/data" \
    --replay "$work/walk.txt" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!

end=$((SECONDS + minutes * 60))
: >"$work/rss.txt"
while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$SECONDS $rss" >>"$work/rss.txt"
    sleep "$interval"
done

actions() { wc -l <"$work/walk.txt" | tr -d ' '; }

if ! kill -0 "$pid" 2>/dev/null; then
    # The walk ended by itself before the time was up: an invariant broke.
    status=0
    wait "$pid" || status=$?
    cat "$work/out.txt" "$work/err.txt"
    keep=1
    echo "soak: FAILED after $(actions) actions (exit $status); the walk and its data are in $work" >&2
    exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

# Resident size: after the first fifth (start-up, caches filling), the median of the last
# half of the samples must not exceed the median of the half before by more than 10 % and
# 16 MiB.
verdict=$(awk '
    { t[NR] = $1; r[NR] = $2 }
    function median(from, to,    n, i, j, v, a) {
        n = 0
        for (i = from; i <= to; ++i) a[++n] = r[i]
        for (i = 2; i <= n; ++i) { v = a[i]; for (j = i - 1; j >= 1 && a[j] > v; --j) a[j + 1] = a[j]; a[j + 1] = v }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
        if (NR < 6) { print "few 0 0 0 0"; exit }
        start = int(NR / 5) + 1; mid = start + int((NR - start + 1) / 2)
        a = median(start, mid - 1); b = median(mid, NR)
        max = 0; for (i = 1; i <= NR; ++i) if (r[i] > max) max = r[i]
        grows = (b > a * 1.10 && b - a > 16384) ? "grows" : "flat"
        printf "%s %d %d %d %d\n", grows, r[1], a, b, max
    }' "$work/rss.txt")
read -r trend first before after peak <<<"$verdict"
echo "soak: $(actions) actions kept every invariant"
echo "soak: resident size (KiB): at start $first, median of the middle $before, of the end $after, peak $peak"
case "$trend" in
grows)
    keep=1
    echo "soak: FAILED: the resident size keeps growing; samples in $work/rss.txt" >&2
    exit 1
    ;;
few)
    echo "soak: too few samples to judge the resident size (soak longer)" >&2
    exit 1
    ;;
esac
echo "soak: passed"
