#!/usr/bin/env bash
# Puts the window tests' pictures of every page on one contact sheet, build/e2e/pages.png,
# each labelled with its test and page, so a person can review the whole game at a glance.
# Run the window tests first (ctest --test-dir build -R WindowGame); needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
e2e=${1:-build/e2e}
out="$e2e/pages.png"
pictures=()
labels=()
for dir in "$e2e"/*/; do
    test=$(basename "$dir")
    for png in "$dir"*.png; do
        [[ -e "$png" ]] || continue
        page=$(basename "$png" .png)
        [[ "$page" == failed-here ]] && continue
        pictures+=("$png")
        labels+=("$test\n$page") # two lines: a long test name never runs into the next cell
    done
done
if [[ ${#pictures[@]} -eq 0 ]]; then
    echo "contact-sheet: no pictures in $e2e (run the window tests first)" >&2
    exit 1
fi
args=()
for i in "${!pictures[@]}"; do
    args+=(-label "${labels[$i]}" "${pictures[$i]}")
done
# Every picture fits a phone-shaped cell, whatever the window size it was taken at.
montage "${args[@]}" -tile 8x -geometry 270x480+8+8 -font DejaVu-Sans -pointsize 10 -background '#efe7da' "$out"
echo "$out: ${#pictures[@]} pages"
