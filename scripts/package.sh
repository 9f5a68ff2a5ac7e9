#!/usr/bin/env bash
# Makes the Debian package from a Release build of its own in build-release/ (the game and
# the score command only, with Debian's hardening flags), stripped by CPack:
# build-release/soundalike_VERSION_amd64.deb. The maintainer comes from
# -DSOUNDALIKE_MAINTAINER, $DEBFULLNAME and $DEBEMAIL, or git (cmake/Packaging.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
for tool in help2man; do
  command -v "$tool" >/dev/null || { echo "package: $tool is missing (bash scripts/install-deps.sh)" >&2; exit 1; }
done
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS" CFLAGS="$CFLAGS $CPPFLAGS"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DSOUNDALIKE_TESTS=OFF -DSOUNDALIKE_BENCHES=OFF "$@"
cmake --build build-release -j"$(nproc)"
(cd build-release && cpack)
ls -l build-release/soundalike_*.deb
