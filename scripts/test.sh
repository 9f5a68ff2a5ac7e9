#!/usr/bin/env bash
# Builds everything and runs every test; then runs the whole suite once more built with
# AddressSanitizer and UndefinedBehaviorSanitizer, the tests of every threaded part (the task
# pool, the sound files' reads, the analysis, the fast scorer, the store's writer and loader,
# the round, the recorder) with ThreadSanitizer on the game's own thread pool, a short kill -9
# test of the saves (scripts/kill-test.sh) and a few seconds of each fuzz target
# (scripts/fuzz.sh, a clang build of its own). With Chromium installed it also builds the web
# site and plays it in the browser (scripts/test-web.sh). SOUNDALIKE_SKIP_WEB=1,
# SOUNDALIKE_SKIP_ASAN=1, SOUNDALIKE_SKIP_TSAN=1, SOUNDALIKE_SKIP_FUZZ=1 and
# SOUNDALIKE_SKIP_KILL=1 leave those parts out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The benchmarks are built and run on their own (README); the tests do not need them.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOUNDALIKE_TESTS=ON -DSOUNDALIKE_BENCHES=OFF
cmake --build build -j"$(nproc)"
# The window tests take minutes of real time each: they run once, in the address-checked
# build below, unless that build is left out.
window_tests=()
if [[ "${SOUNDALIKE_SKIP_ASAN:-0}" != 1 ]]; then window_tests=(-E '^WindowGame'); fi
ctest --test-dir build --output-on-failure -j"$(nproc)" "${window_tests[@]}"

skip() { [[ "${1:-0}" == 1 ]]; }
web=1
if skip "${SOUNDALIKE_SKIP_WEB:-0}" || ! command -v chromium >/dev/null ||
    ! command -v em++ >/dev/null; then web=0; fi

if ! skip "${SOUNDALIKE_SKIP_KILL:-0}"; then
    bash scripts/kill-test.sh 10
fi

# Two slow steps spend most of their time waiting (the browser tests, the window tests): the
# next build runs meanwhile at the lowest priority, on the cores they leave idle.
background=""
later() { # COMMAND...: runs it in the background at the lowest priority
    (
        renice -n 19 -p "$BASHPID" >/dev/null
        "$@"
    ) &
    background=$!
}
finish() { # waits for the background step; its failure fails the run
    if [[ -n "$background" ]]; then
        wait "$background"
        background=""
    fi
}
trap '[[ -n "$background" ]] && kill "$background" 2>/dev/null || true' EXIT

build_asan() {
    # Only what the tests need (no benches), at -O1 as the address checker suggests.
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOUNDALIKE_ASAN=ON \
        -DSOUNDALIKE_BENCHES=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" >/dev/null
    cmake --build build-asan -j"$(nproc)"
}
build_tsan() {
    # -O1 builds a third faster than the default -O2 and is what the race checker suggests.
    # The game's own thread pool (the web build's) instead of libtbb, which is not built for
    # the checker: the parallel loops then run on threads it sees.
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOUNDALIKE_TSAN=ON \
        -DSOUNDALIKE_NO_TBB=ON -DSOUNDALIKE_BENCHES=OFF \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" >/dev/null
    cmake --build build-tsan -j"$(nproc)" --target test_round test_recorder test_engine \
        test_fastscore test_analysis test_store
}
build_checks() { # the race-checked tests and the fuzz targets, unless left out
    skip "${SOUNDALIKE_SKIP_TSAN:-0}" || build_tsan
    skip "${SOUNDALIKE_SKIP_FUZZ:-0}" || JOBS=$(nproc) bash scripts/fuzz.sh build
}
asan_ctest() {
    # A bad access, undefined behaviour or a leak of ours fails the test that met it.
    ASAN_OPTIONS="detect_leaks=1" \
        LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        ctest --test-dir build-asan --output-on-failure -j"$(nproc)" "$@"
}

if [[ $web == 1 ]]; then
    bash scripts/test-web.sh build
    if ! skip "${SOUNDALIKE_SKIP_ASAN:-0}"; then later build_asan; fi
    bash scripts/test-web.sh run
    finish
fi

if ! skip "${SOUNDALIKE_SKIP_ASAN:-0}"; then
    [[ $web == 1 ]] || build_asan
    asan_ctest -E '^WindowGame'
    later build_checks
    asan_ctest -R '^WindowGame'
    finish
else
    build_checks
fi

if ! skip "${SOUNDALIKE_SKIP_TSAN:-0}"; then
    # A race report makes the test program fail.
    export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan-suppressions.txt"
    # Kernels with more address randomisation than this compiler's ThreadSanitizer knows
    # stop it at start-up ("unexpected memory mapping"): such a run is repeated without it.
    race_checked() {
        local log
        log=$(mktemp)
        if "$@" 2>&1 | tee "$log"; then
            rm -f "$log"
            return 0
        fi
        if grep -q "unexpected memory mapping" "$log"; then
            rm -f "$log"
            setarch "$(uname -m)" -R "$@"
            return
        fi
        rm -f "$log"
        return 1
    }
    race_checked build-tsan/tests/test_round
    race_checked build-tsan/tests/test_recorder
    race_checked build-tsan/tests/test_engine
    race_checked build-tsan/tests/test_analysis
    race_checked build-tsan/tests/test_store
    # The comparisons with the pair-by-pair matrix of the longest sounds only take time here.
    race_checked build-tsan/tests/test_fastscore \
        --gtest_filter='-FastScore.LongestRecordings*:FastScore.SameScoreShift*:LazyDistanceMatrix.MatcherLike*'
fi

if ! skip "${SOUNDALIKE_SKIP_FUZZ:-0}"; then
    bash scripts/fuzz.sh 3
fi
