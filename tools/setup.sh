#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the game, the content tools and the tests
# need. Quiet when everything is already there.
set -euo pipefail

packages=(
  git ca-certificates build-essential g++ cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libegl1 mesa-utils-bin
  libstb-dev libopenal-dev libopenal1 libvorbis-dev libogg-dev
  libpugixml-dev zlib1g-dev libminizip-dev liblzo2-dev libboost-dev
  libgtest-dev libgmock-dev googletest
  clang libclang-rt-14-dev llvm
  fonts-dejavu-core fonts-dejavu-extra
  python3
  xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
else
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
