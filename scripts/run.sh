#!/usr/bin/env bash
# Builds the game and starts it. Only what playing needs is installed and built: the tests,
# the benchmarks and the score command are scripts/test.sh's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
if [[ -f build/CMakeCache.txt ]]; then
  cmake -S . -B build # keeps what the folder was configured with (scripts/test.sh's tests)
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOUNDALIKE_TESTS=OFF \
    -DSOUNDALIKE_BENCHES=OFF
fi
cmake --build build -j"$(nproc)" --target soundalike
exec build/app/soundalike "$@"
