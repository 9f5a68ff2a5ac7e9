#!/usr/bin/env bash
# Builds everything and runs every test; then builds the round's tests (the turn scoring on
# worker tasks and the whole round) with ThreadSanitizer and runs them once more.
# SOUNDALIKE_SKIP_TSAN=1 leaves the second part out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

if [[ "${SOUNDALIKE_SKIP_TSAN:-0}" != 1 ]]; then
    # -O1 builds a third faster than the default -O2 and is what the race checker suggests.
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOUNDALIKE_TSAN=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG"
    cmake --build build-tsan -j"$(nproc)" --target test_round test_recorder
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
fi
