#!/usr/bin/env bash
# Installs exactly the Debian packages the build and the tests need that are
# missing. Idempotent: a machine that has everything installs nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  libwxgtk3.2-dev libcairo2-dev libgtk-3-dev
  libssl-dev openssl zlib1g-dev
  libogg-dev libvorbis-dev portaudio19-dev
  libgtest-dev libgmock-dev libbenchmark-dev nginx
  python3
  xvfb xdotool openbox x11-xserver-utils x11-utils imagemagick xclip
  sox libsox-fmt-all
  clang libfuzzer-14-dev clang-format
  xdg-utils desktop-file-utils
  dpkg-dev lintian appstream man-db groff-base
  libx11-dev gnuplot-nox
  libre2-dev libspeechd-dev speech-dispatcher espeak-ng speech-dispatcher-espeak-ng
  dbus at-spi2-core python3-pyatspi libxdamage-dev libxtst-dev faketime librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
