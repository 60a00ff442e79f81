#!/usr/bin/env bash
# Installs the Debian packages the game needs (only what is missing).
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config ninja-build libsdl2-dev xvfb xauth libgl1-mesa-dri libgl-dev
  libopengl-dev libgles-dev libegl-dev libpng-dev libstb-dev libbullet-dev librecast-dev
  libopenal-dev libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libfribidi-dev
  libimgui-dev fonts-dejavu-core fontconfig libgtest-dev libgmock-dev libbenchmark-dev
  espeak-ng sox python3 clang-format libcpp-httplib-dev libssl-dev libtinygltf-dev
  libmeshoptimizer-dev libvorbis-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
