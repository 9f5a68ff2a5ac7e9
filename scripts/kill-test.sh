#!/usr/bin/env bash
# Kills the headless game with -9 at random moments while a script creates, records, renames
# and deletes sounds, and checks after each kill that nothing saved was lost:
#   scripts/kill-test.sh [KILLS] [SEED]      (default 200 kills, seed 1)
# Before each kill the game is stopped and the documents on disk are read: every user sound
# they list must still be listed after the next start, with its file, and both documents must
# parse at every step. SOUNDALIKE_BUILD names the build folder (default build). Prints the
# counts; exits 1 at the first loss.
set -euo pipefail
cd "$(dirname "$0")/.."
KILLS=${1:-200}
SEED=${2:-1}
EXE="${SOUNDALIKE_BUILD:-build}/app/soundalike"
[[ -x "$EXE" ]] || { echo "kill-test: no $EXE (build first)" >&2; exit 2; }
EXE=$(realpath "$EXE")
CHECK=$(realpath scripts/kill-check.py)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/soundalike-kill-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
DATA="$WORK/data"
# The game's logs stay in the scratch folder too.
export XDG_STATE_HOME="$WORK/state"
mkdir -p "$DATA"
cd "$WORK"
RANDOM=$SEED

# Two takes for the microphone: a rising whistle and a low hum.
python3 - <<'EOF'
import math, struct, wave
for name, f0, f1 in (("whistle.wav", 900, 2200), ("hum.wav", 180, 260)):
    hz, n = 44100, 44100
    with wave.open(name, "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(hz)
        phase, frames = 0.0, bytearray()
        for i in range(n):
            phase += 2 * math.pi * (f0 + (f1 - f0) * i / n) / hz
            frames += struct.pack("<h", int(20000 * math.sin(phase)))
        w.writeframes(bytes(frames))
EOF

# One run's work: a category of its own with three recorded sounds, a rename, a new take, a
# deletion, then the category of two runs ago goes.
session_script() {
    local n=$1 take=$2
    cat <<EOF
wait 0.5
press setMenu categories
until page categories
press addCat
press editPage "Untitled"
until page editCategory
press enablePopDelayed
wait 0.6
type inputReciever Run$n
press saveCatName
press disablePop
EOF
    for name in A B C; do
        cat <<EOF
press addOne
type changesUI $name
mic $take
press recordCat
wait 0.6
press recordCat
press saveAndCloseEditablePopUp
wait 1.3
EOF
    done
    cat <<EOF
press callEdit "B"
type changesUI Bee
press saveAndCloseEditablePopUp
wait 1.3
press callEdit "C"
mic $take
press recordCat
wait 0.4
press recordCat
press saveAndCloseEditablePopUp
wait 1.3
toggle toggleChange "A"
press askDeleteSounds
press remove
wait 1.3
press exitSub
until page categories
toggle toggle "Run$((n - 2))"
press askDeleteCategories
press removeCategories
wait 1.3
EOF
}

printf 'wait 1\ndump after.json\n' >restart.txt

# How long one whole run takes here: kills land anywhere in it.
session_script 0 whistle.wav >session.txt
start=$(date +%s%N)
"$EXE" --headless --script session.txt --data-dir "$WORK/probe" >/dev/null 2>&1 || true
span_ms=$((($(date +%s%N) - start) / 1000000))
((span_ms > 20)) || span_ms=20
rm -rf "$WORK/probe"
echo "kill-test: one run takes ${span_ms} ms; $KILLS kills, seed $SEED"

killed=0 finished=0 runs=0 checked_sounds=0 orphans=0
while ((killed < KILLS)); do
    runs=$((runs + 1))
    take=whistle.wav
    ((RANDOM % 2)) && take=hum.wav
    session_script "$runs" "$take" >session.txt
    "$EXE" --headless --script session.txt --data-dir "$DATA" >session.log 2>&1 &
    pid=$!
    delay_ms=$((RANDOM % (span_ms + span_ms / 4)))
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    if kill -STOP "$pid" 2>/dev/null; then
        # Stopped: what is on disk now is what the kill leaves behind.
        if ! python3 "$CHECK" before "$DATA" >before.json; then
            kill -KILL "$pid" 2>/dev/null || true
            echo "kill-test: run $runs: the documents on disk before the kill are broken" >&2
            exit 1
        fi
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        killed=$((killed + 1))
    else
        wait "$pid" 2>/dev/null || true
        finished=$((finished + 1))
        python3 "$CHECK" before "$DATA" >before.json
    fi
    # The next start: the documents parse, every listed sound has its file, nothing is lost.
    if ! "$EXE" --headless --script restart.txt --data-dir "$DATA" >restart.log 2>&1; then
        echo "kill-test: run $runs: the start after the kill failed:" >&2
        cat restart.log >&2
        exit 1
    fi
    if ! result=$(python3 "$CHECK" after "$DATA" before.json after.json); then
        echo "kill-test: run $runs (killed after ${delay_ms} ms): $result" >&2
        exit 1
    fi
    read -r sounds spare <<<"$result"
    checked_sounds=$((checked_sounds + sounds))
    orphans=$spare
done
echo "kill-test: $runs runs, $killed killed, $finished ran to their end, nothing lost;" \
    "$checked_sounds saved sounds checked after the kills; at the end $orphans sound files" \
    "are listed nowhere (kills between a file written or dropped and the catalog saved)"
