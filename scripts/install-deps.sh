#!/bin/bash
# Installs the Debian 12 packages that building and testing Ondral need.
# Does nothing when they are all present; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  qt6-base-dev libqt6svg6 qt6-svg-dev adwaita-icon-theme
  libavcodec-dev libavformat-dev libswresample-dev libavutil-dev
  libx11-dev libxtst-dev libxcb1-dev libicu-dev
  libxi-dev  # which keyboard device holds a key (XInput), for the keys held around a paste
  libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-xkb-utils fonts-dejavu-core
  openbox  # a window manager on the overlay test's own X server: panels must not take the focus
  trayer  # an XEmbed tray host for the tray icon's smoke test
  libpulse-dev  # capture and inputs straight from the sound server
  pulseaudio pulseaudio-utils espeak-ng ffmpeg
  dbus gnome-keyring libsecret-1-0 libsecret-1-dev
  python3
  libssl-dev unzip
  clang libclang-rt-dev llvm  # the sanitizer build, libFuzzer and its symbolizer (test.sh --sanitize)
)

# PipeWire for the test services' optional sound server (ONDRAL_TEST_AUDIO=pipewire);
# not by default: on a desktop that runs PulseAudio, installing it enables
# PipeWire's user services beside it.
if [ "${ONDRAL_TEST_AUDIO:-}" = pipewire ]; then
  packages+=(pipewire pipewire-bin pipewire-pulse wireplumber)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=600 update
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
