#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (build-fuzz/) and runs each for SECONDS:
#   scripts/fuzz.sh SECONDS [TARGET...]     targets: wav_file settings catalog script
#   scripts/fuzz.sh build                   builds every target and runs none
# Each run starts from the seed corpus of tests/fuzz/corpus/TARGET and keeps what it learns in
# build-fuzz/corpus/TARGET; a finding is written to build-fuzz/findings/ and fails the script.
# Prints the executions of each target.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_EACH=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
TARGETS=("$@")
((${#TARGETS[@]})) || TARGETS=(wav_file settings catalog script)
CLANG=${CLANG:-clang-14}
JOBS=${JOBS:-$(nproc)}

CC=$CLANG CXX=${CLANG/clang/clang++} cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSOUNDALIKE_FUZZ=ON -DSOUNDALIKE_BENCHES=OFF >/dev/null
cmake --build build-fuzz -j"$JOBS" --target "${TARGETS[@]/#/fuzz_}"
[[ "$SECONDS_EACH" != build ]] || exit 0

mkdir -p build-fuzz/findings
status=0
for t in "${TARGETS[@]}"; do
    work="$ROOT/build-fuzz/corpus/$t"
    mkdir -p "$work"
    options=(-max_total_time="$SECONDS_EACH" -artifact_prefix="$ROOT/build-fuzz/findings/$t-"
        -print_final_stats=1 -rss_limit_mb=4096)
    case $t in
        wav_file) options+=(-max_len=65536 -timeout=10) ;;
        settings | catalog) options+=(-max_len=4096 -timeout=10) ;;
        script) options+=(-max_len=2048 -timeout=60 -dict="$ROOT/tests/fuzz/script.dict") ;;
    esac
    log="build-fuzz/fuzz-$t.log"
    if ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
        UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        "$ROOT/build-fuzz/tests/fuzz/fuzz_$t" "${options[@]}" "$work" "$ROOT/tests/fuzz/corpus/$t" \
        >"$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
        echo "fuzz $t: ${runs:-?} executions in ${SECONDS_EACH} s, no finding"
    else
        echo "fuzz $t: FINDING (see $log and build-fuzz/findings/)"
        grep -E "ERROR|runtime error|fuzz target:|Test unit written" "$log" | head -5
        status=1
    fi
done
exit $status
