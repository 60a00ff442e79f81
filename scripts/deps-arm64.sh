#!/usr/bin/env bash
# Installs what the arm64 (aarch64, the phones' ABI) cross build and its emulated tests need,
# beside the native packages of scripts/deps.sh (only what is missing): the cross compiler,
# qemu to run the arm64 programs, and the :arm64 form of every library the game links.
set -euo pipefail
bash "$(dirname "$0")/deps.sh"
TOOLS=(g++-aarch64-linux-gnu qemu-user)
# Libraries and headers. The -dev packages whose headers are the same on every architecture
# (nlohmann-json3-dev, libstb-dev's headers, libcpp-httplib-dev) still come as :arm64 where
# they carry a library or a pkg-config file in the arm64 multiarch folder.
LIBS=(
  libsdl2-dev libgl-dev libopengl-dev libgles-dev libegl-dev libpng-dev libstb-dev
  libbullet-dev librecast-dev libopenal-dev libsqlite3-dev libcurl4-openssl-dev
  libfribidi-dev libimgui-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev libssl-dev libtinygltf-dev libmeshoptimizer-dev libvorbis-dev libgl1-mesa-dri
)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
updated=0
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $SUDO dpkg --add-architecture arm64
  $SUDO apt-get update -qq
  updated=1
fi
missing=()
for p in "${TOOLS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
for p in "${LIBS[@]}"; do
  dpkg-query -W -f='${Status}' "$p:arm64" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$p:arm64")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
if [ "$updated" -eq 0 ]; then $SUDO apt-get update -qq; fi
$SUDO apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
