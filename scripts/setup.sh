#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, benchmark and run.
# Idempotent and non-interactive: packages already present are not fetched again.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools libqt6test6 libqscintilla2-qt6-dev
    libhidapi-dev libboost-regex-dev zlib1g-dev libminizip-dev libuchardet-dev
    libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev
    openssl libssl-dev
    xvfb xauth fonts-noto-cjk qt6-translations-l10n
    gputils gpsim
    librsvg2-bin help2man desktop-file-utils shared-mime-info debootstrap
)

# SDCC's PIC ports for the C compiler stand-ins: built once per machine into a cache folder.
# Without them everything else still builds; the stand-in's tests then skip and say why.
if ! "$(dirname "$0")/setup-sdcc.sh" >/dev/null; then
    echo "setup: SDCC's PIC ports could not be built (see above); xc8.exe is staged without them" >&2
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
