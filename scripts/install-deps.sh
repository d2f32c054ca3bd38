#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need
# (only those not installed yet). Run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libexpat1-dev libxml2-dev libssl-dev libutfcpp-dev nlohmann-json3-dev libicu-dev
  qt6-base-dev libgl-dev
  libgps-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  gpsbabel libxml2-utils chromium xvfb xauth
  # gpsfake (in gpsd-clients) plays the GPS tests' NMEA logs through a gpsd of
  # their own, on a port of their own.
  gpsd gpsd-clients
  clang libclang-rt-dev
  # scripts/check-format.sh checks changed lines with git clang-format.
  clang-format
  # libzip reads pocket queries in their ZIP archives; zip makes archives in tests.
  libzip-dev
  zip
  # ISA-L inflates their deflated entries.
  libisal-dev
  # cpack -G DEB finds the package's dependencies with dpkg-shlibdeps.
  dpkg-dev
  # The package test checks the desktop entry.
  desktop-file-utils
  # The package test checks the AppStream metainfo.
  appstream
  # The map reads MBTiles files with SQLite; its tests write one with sqlite3.
  libsqlite3-dev
  sqlite3
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
