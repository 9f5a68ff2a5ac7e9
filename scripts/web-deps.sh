#!/usr/bin/env bash
# Builds the libraries that the web build needs and Debian ships for the desktop only (FFTW,
# libsndfile, libsamplerate, Dear ImGui's sources), from Debian's own source packages, with emscripten.
# Results are cached in build-web/deps/PREFIX; a second run does nothing.
# Usage: scripts/web-deps.sh [BUILD_WEB_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build-web}")/deps"
prefix="$out/prefix"
mkdir -p "$out" "$prefix"
export NODE_PATH=/usr/share/nodejs
jobs="$(nproc)"

# A scratch apt configuration of our own with the source entries of the machine's archive, so
# the machine's own apt set-up is left as it is.
apt_scratch="$out/apt"
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_scratch/parts"
          -o "Dir::State::Lists=$apt_scratch/lists")
fetch_source() { # NAME: unpacks Debian's source package NAME into $out/src/NAME-*
    local name="$1"
    if compgen -G "$out/src/$name-*/" >/dev/null; then return; fi
    if [[ ! -d "$apt_scratch/lists" ]]; then
        mkdir -p "$apt_scratch/parts" "$apt_scratch/lists/partial"
        local found=0
        for f in /etc/apt/sources.list.d/*.sources; do
            [[ -f "$f" ]] || continue
            # Only Debian's own archive (the entries signed by its keyring).
            grep -q 'debian-archive-keyring' "$f" || continue
            sed 's/^Types:.*$/Types: deb-src/' "$f" >"$apt_scratch/parts/$(basename "$f")"
            found=1
        done
        if [[ -f /etc/apt/sources.list ]] && grep -q '^deb ' /etc/apt/sources.list; then
            grep '^deb ' /etc/apt/sources.list | grep -v 'packages\.\|nodesource' |
                sed 's/^deb /deb-src /' >"$apt_scratch/parts/list.list"
            found=1
        fi
        [[ $found == 1 ]] || { echo "web-deps: no Debian archive entry in /etc/apt" >&2; exit 1; }
        apt-get "${apt_opts[@]}" update -qq
    fi
    mkdir -p "$out/src"
    (cd "$out/src" && apt-get "${apt_opts[@]}" source -qq "$name" >/dev/null)
}

# FFTW: configure refuses a wasm host triple, and without --host it runs what it compiled.
if [[ ! -f "$prefix/lib/libfftw3.a" ]]; then
    fetch_source fftw3
    src=$(echo "$out"/src/fftw3-*/)
    (cd "$src" && emconfigure ./configure --host=i686-pc-linux-gnu --prefix="$prefix" \
        --disable-fortran --disable-shared --enable-static --enable-threads \
        CFLAGS="-O2 -pthread" >/dev/null && emmake make -j"$jobs" >/dev/null &&
        emmake make install >/dev/null)
fi

# libsndfile, without its external codecs (the game reads and writes plain WAV).
if [[ ! -f "$prefix/lib/libsndfile.a" ]]; then
    fetch_source libsndfile
    src=$(echo "$out"/src/libsndfile-*/)
    emcmake cmake -S "$src" -B "$out/sndfile-build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=OFF \
        -DENABLE_MPEG=OFF -DINSTALL_MANPAGES=OFF -DENABLE_CPACK=OFF \
        -DCMAKE_C_FLAGS="-pthread" >/dev/null
    emmake cmake --build "$out/sndfile-build" -j"$jobs" >/dev/null
    cmake --install "$out/sndfile-build" >/dev/null
fi

# libsamplerate: sounds of any rate are converted to the game's 44.1 kHz by its medium sinc
# converter (engine/AudioFileDecoder.cpp), the only one built: the best one's coefficient
# table alone is 1.3 MB of the page. The stamp marks a library built that way.
if [[ ! -f "$prefix/lib/libsamplerate.a" || ! -f "$prefix/lib/samplerate-medium-only" ]]; then
    fetch_source libsamplerate
    src=$(echo "$out"/src/libsamplerate-*/)
    rm -rf "$out/samplerate-build"
    emcmake cmake -S "$src" -B "$out/samplerate-build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
        -DLIBSAMPLERATE_EXAMPLES=OFF -DLIBSAMPLERATE_INSTALL=ON -DCMAKE_C_FLAGS="-pthread" \
        -DLIBSAMPLERATE_ENABLE_SINC_BEST_CONVERTER=OFF \
        -DLIBSAMPLERATE_ENABLE_SINC_FAST_CONVERTER=OFF >/dev/null
    emmake cmake --build "$out/samplerate-build" -j"$jobs" >/dev/null
    cmake --install "$out/samplerate-build" >/dev/null
    touch "$prefix/lib/samplerate-medium-only"
fi

# Dear ImGui: its sources are compiled into the game by the web build's CMake.
if ! compgen -G "$out/src/imgui-*/" >/dev/null; then fetch_source imgui; fi
ln -sfn "$(echo "$out"/src/imgui-*/ | sed 's#/$##')" "$out/imgui"
# nlohmann's JSON is header-only: Debian's headers serve the web build as they are.
mkdir -p "$out/json-include"
ln -sfn /usr/include/nlohmann "$out/json-include/nlohmann"
# So is CLI11, for the score command that rides along.
mkdir -p "$out/cli11-include"
ln -sfn /usr/include/CLI "$out/cli11-include/CLI"
echo "web-deps: ready in $out"
