#!/usr/bin/env bash
# Installs what the build, the run and the tests need on Debian 12, then the
# pinned script libraries from npm. Packages already present are skipped, so a
# second call costs a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-serialport-dev qt6-multimedia-dev qt6-5compat-dev qt6-httpserver-dev qt6-websockets-dev
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qt5compat-graphicaleffects qml6-module-qt-labs-platform
  qml6-module-qtmultimedia qml6-module-qttest qml6-module-qtquick-shapes
  qt6-qpa-plugins libqt6sql6-sqlite libqt6svg6
  libqrencode-dev qtkeychain-qt6-dev
  fonts-noto-cjk fonts-material-design-icons-iconfont python3-fonttools
  xvfb x11-utils imagemagick socat zbar-tools gnome-keyring dbus-x11 libsecret-tools
  fonts-noto-color-emoji
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-tools
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
)

missing=()
# Node.js may come from elsewhere than Debian (its npm then conflicts with Debian's): take Debian's only when none is there.
command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Script libraries at the versions pinned in package-lock.json.
if [ -f package-lock.json ]; then
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
fi
