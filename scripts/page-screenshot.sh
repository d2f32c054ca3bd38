#!/bin/sh
# Writes docs/screenshot-page.png: the page of the sample cache
# (tests/data/pages/sample-cache.gpx) as a phone-sized browser shows it.
#
# Usage: scripts/page-screenshot.sh [BUILD_DIR] [HEIGHT]   (default: build 900)
# Needs a built kestrava-cli (its program folder holds Docs/) and Chromium
# (Debian package "chromium"; another binary through CHROMIUM=...).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
height=${2:-900}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
program=$build/Kestrava
chromium=${CHROMIUM:-chromium}

# The page goes beside the images it refers to, as the program writes it.
page=$program/Docs/screenshot-sample.html
profile=$(mktemp -d)
trap 'rm -rf "$profile" "$page"' EXIT

"$program/kestrava-cli" page "$root/tests/data/pages/sample-cache.gpx" GCK3S7 --out "$page"

mkdir -p "$root/docs"
"$chromium" --headless --no-sandbox --disable-gpu --disable-background-networking \
  --disable-component-update --disable-sync --no-first-run --hide-scrollbars \
  --user-data-dir="$profile" --window-size="412,$height" \
  --screenshot="$root/docs/screenshot-page.png" "file://$page" 2>/dev/null
echo "wrote $root/docs/screenshot-page.png"
