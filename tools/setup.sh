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
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)  # waits out another apt
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Installing needs root: run  su -c 'bash $0'  once, then this command again." >&2
    exit 1
  fi
  apt=(sudo "${apt[@]}")
fi
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
