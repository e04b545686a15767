#!/usr/bin/env bash
# Installs every Debian package the engine, its tests and its benchmarks need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git clang libclang-rt-14-dev clang-format lld
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev libexpat1-dev
  # platform: window, GL, headless display
  libsdl2-dev libx11-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 mesa-utils xvfb xauth x11-utils
  # shaders
  glslang-dev glslang-tools libspirv-cross-c-shared-dev spirv-cross
  # scripting
  liblua5.1-0-dev lua5.1 lua-filesystem lua-filesystem-dev
  # data formats
  zlib1g-dev libpng-dev libjpeg-dev liblzo2-dev libogg-dev libvorbis-dev libtheora-dev
  # sound
  libopenal-dev libopenal1
  # C++ libraries
  libboost-dev libloki-dev
  # tools the tests call
  gzip python3 imagemagick xdotool
  # the measurement of a whole CI run (docs/building.md)
  time
  # the window manager of the tests that switch the focus or change the screen mode under one
  openbox
  # tools that make the sample game's sounds (tools/make-demo-sounds.sh)
  sox vorbis-tools
  # the TrueType fonts the sample game's bitmap fonts are made from (tools/make-demo-font.py)
  fonts-dejavu-core
  # the JPEG encoder that makes the sample game's logo (tools/make-demo-logo.sh)
  libjpeg-turbo-progs
  # benchmarks only: the other engine whose equal scenes bench_sprites, bench_text and bench_particles run for a
  # comparison (the tests never need it)
  love
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
