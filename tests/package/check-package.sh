#!/usr/bin/env bash
# check-package.sh BUILD_DIR SCRATCH_DIR MAINTAINER SOURCE_DIR: packs BUILD_DIR with CPack and checks
# the package as an installed system would see it. Prints every fault, fails on any.
set -uo pipefail
build=$1 scratch=$2 maintainer=$3 source=$4
rm -rf "$scratch"
mkdir -p "$scratch"
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/soundalike_*.deb)
root="$scratch/root"
dpkg -x "$deb" "$root" || exit 1
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# The fields a maintainer and apt look at.
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Maintainer)" == "$maintainer" ]] || fault "Maintainer is '$(field Maintainer)'"
[[ "$(field Section)" == games ]] || fault "Section is '$(field Section)'"
[[ ", $(field Depends)," == *", libgl1,"* ]] || fault "Depends lacks libgl1: $(field Depends)"
for p in libgl1-mesa-dri fonts-font-awesome; do
    [[ ", $(field Recommends)," == *", $p,"* ]] || fault "Recommends lacks $p"
done
[[ $(field Description | wc -l) -ge 5 ]] || fault "no extended description"

# The files, where Debian's policy and the desktop look for them.
id=org.soundalike.Soundalike
for f in usr/games/soundalike usr/games/soundalike-score \
    usr/share/man/man6/soundalike.6.gz usr/share/man/man6/soundalike-score.6.gz \
    usr/share/doc/soundalike/{README.md,LICENSE,copyright,changelog.gz} \
    usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$id.svg \
    usr/share/icons/hicolor/{48x48,128x128,256x256,512x512}/apps/$id.png; do
    [[ -f "$root/$f" ]] || fault "missing /$f"
done
for size in 48 128 256 512; do
    got=$(identify -format %wx%h "$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png" 2>&1)
    [[ "$got" == "${size}x$size" ]] || fault "the ${size}px icon is $got"
done
for bin in soundalike soundalike-score; do
    readelf -S "$root/usr/games/$bin" | grep -qE '\.(symtab|debug_info|comment) ' && fault "$bin is not stripped"
    "$root/usr/games/$bin" --version | grep -q "License GPLv3+" || fault "$bin --version names no licence"
done
head -1 "$root/usr/share/doc/soundalike/copyright" |
    grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fault "the copyright file is not in the machine-readable format"
zcat "$root/usr/share/doc/soundalike/changelog.gz" | head -1 |
    grep -q "^soundalike ($(field Version)) " || fault "the changelog does not start with this version"

# The manual pages: made from --help, with the sections --help cannot give.
for page in soundalike soundalike-score; do
    text=$(zcat "$root/usr/share/man/man6/$page.6.gz")
    for section in NAME SYNOPSIS DESCRIPTION; do
        grep -q "^\.SH $section" <<<"$text" || fault "$page(6) has no $section"
    done
    grep -qF -- '\-\-version' <<<"$text" || fault "$page(6) lists no options"
done
for section in FILES ENVIRONMENT; do
    zcat "$root/usr/share/man/man6/soundalike.6.gz" | grep -q "^\.SH $section" ||
        fault "soundalike(6) has no $section"
done
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/soundalike.6.gz" \
    "$root/usr/share/man/man6/soundalike-score.6.gz" 2>&1 >/dev/null)
[[ -z "$warnings" ]] || fault "man warns: $warnings"

# The launcher entry and the software centre's description, as their own validators see them.
grep -qx "StartupWMClass=$id" "$root/usr/share/applications/$id.desktop" ||
    fault "the launcher's StartupWMClass is not the window's class $id"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fault "desktop-file-validate"
appstreamcli validate --pedantic --no-net --explain "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fault "appstreamcli validate --pedantic"
metainfo=$(cat "$root/usr/share/metainfo/$id.metainfo.xml")
for tag in '<url type="homepage">' '<developer_name>' '<screenshot type="default">' \
    '<release version="'"$(field Version)"'"' '<supports>' '<requires>' '<control>voice</control>'; do
    grep -qF "$tag" <<<"$metainfo" || fault "the metainfo file has no $tag"
done
for shot in $(grep -o 'screenshots/[a-z-]*\.png' <<<"$metainfo"); do
    [[ -f "$source/packaging/$shot" ]] || fault "no picture for $shot in packaging/"
done

# Lintian, as Debian's archive runs it: no error and no warning.
report=$(lintian --fail-on error,warning "$deb" 2>&1) || fault "lintian: $report"

if ((faults > 0)); then
    echo "$faults fault(s)"
    exit 1
fi
echo "the package is whole"
