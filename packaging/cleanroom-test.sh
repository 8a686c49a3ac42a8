#!/usr/bin/env bash
# Clean-room test of the Debian package: makes the package, installs it with apt into a fresh
# Debian root (debootstrap, minbase) and, from the installed files only and as a user who is not
# root, builds a sample, programs and verifies the simulated chip, starts the three desktop
# programs offscreen to their idle windows, then removes the package and checks that nothing but
# the user's own files is left.
#
#   packaging/cleanroom-test.sh [BUILD_DIR]      (default build/; needs root, network to the archive)
#
# QX_CLEANROOM_MIRROR (default http://deb.debian.org/debian) and QX_CLEANROOM_SUITE (bookworm)
# choose the archive; QX_CLEANROOM_CACHE (default ~/.cache/qx-cleanroom) keeps the bare root as
# a tarball so that later runs on the same machine skip debootstrap.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
MIRROR=${QX_CLEANROOM_MIRROR:-http://deb.debian.org/debian}
SUITE=${QX_CLEANROOM_SUITE:-bookworm}
CACHE=${QX_CLEANROOM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qx-cleanroom}
ROOT=$BUILD/cleanroom/root
START=$(date +%s)

step() { echo "cleanroom [$(($(date +%s) - START))s]: $*"; }
fail() { echo "cleanroom: FAILED: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root (debootstrap and chroot)"
command -v debootstrap >/dev/null || fail "debootstrap is missing (scripts/setup.sh installs it)"

step "making the package"
rm -f "$BUILD"/qx-tools_*.deb
cmake --build "$BUILD" --target package >"$BUILD/cleanroom-package.log" 2>&1 || { tail -30 "$BUILD/cleanroom-package.log"; fail "cmake --target package"; }
DEB=$(ls "$BUILD"/qx-tools_*.deb)
step "package $(basename "$DEB") ($(du -k "$DEB" | cut -f1) KiB)"
dpkg-deb -f "$DEB" Depends

unmount_all() {
    for m in dev/pts dev proc sys; do
        mountpoint -q "$ROOT/$m" 2>/dev/null && umount -l "$ROOT/$m" || true
    done
}
trap unmount_all EXIT
unmount_all
rm -rf "$ROOT"
mkdir -p "$ROOT" "$CACHE"
BASE=$CACHE/$SUITE-minbase.tar
if [ -f "$BASE" ]; then
    step "unpacking the cached $SUITE root"
    tar -xf "$BASE" -C "$ROOT"
else
    step "debootstrap $SUITE from $MIRROR"
    debootstrap --variant=minbase "$SUITE" "$ROOT" "$MIRROR" >"$BUILD/cleanroom-debootstrap.log" 2>&1 \
        || { tail -30 "$BUILD/cleanroom-debootstrap.log"; fail "debootstrap"; }
    tar -cf "$BASE.part" -C "$ROOT" . && mv "$BASE.part" "$BASE"
fi
mount -t proc proc "$ROOT/proc"
mount -t sysfs sys "$ROOT/sys"
mount --bind /dev "$ROOT/dev"
mount --bind /dev/pts "$ROOT/dev/pts"
cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
echo "deb $MIRROR $SUITE main" >"$ROOT/etc/apt/sources.list"
cp "$DEB" "$ROOT/tmp/"
in_root() { chroot "$ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }

step "apt install ./$(basename "$DEB")"
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$DEB")" \
    shared-mime-info desktop-file-utils hicolor-icon-theme >"$BUILD/cleanroom-apt.log" 2>&1 \
    || { tail -30 "$BUILD/cleanroom-apt.log"; fail "apt install"; }
in_root useradd -m -s /bin/bash qxuser

# Everything below the root but the user's home, the temporary folders and logs, before the
# package is (re)installed and after it is purged.
snapshot() {
    (cd "$ROOT" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp -o -path ./home \
        -o -path ./var/log -o -path ./var/cache -o -path ./var/lib/apt -o -path ./root -o -path ./run \) -prune \
        -o -print | grep -v -e '^./var/lib/dpkg/.*-old$' | sort)
}
in_root dpkg --purge qx-tools >/dev/null
snapshot >"$BUILD/cleanroom-before.txt"
in_root dpkg -i "/tmp/$(basename "$DEB")" >>"$BUILD/cleanroom-apt.log" 2>&1 || fail "dpkg -i"
touch "$ROOT/tmp/qx-installed"

step "installed files"
for f in /usr/bin/qxcli /usr/bin/qx-devsim /usr/bin/qx-ide /usr/bin/qx-translator /usr/bin/qx-reflash \
         /usr/lib/qx-tools/qx_editor.so \
         /usr/share/qx-tools/mcu.packet /usr/share/qx-tools/Bin/CHIP.SYS /usr/share/qx-tools/Bin/Upgrade.exe \
         /usr/share/applications/qx-ide.desktop /usr/share/icons/hicolor/48x48/apps/qx-ide.png \
         /usr/share/icons/hicolor/scalable/apps/qx-translator.svg /usr/share/man/man1/qxcli.1.gz \
         /usr/share/man/man1/qx-devsim.1.gz /usr/lib/udev/rules.d/70-qx-tools.rules \
         /usr/share/mime/application/x-qx-project.xml; do
    [ -e "$ROOT$f" ] || fail "$f is missing"
done
grep -q 'application/x-qx-project=qx-ide.desktop' "$ROOT/usr/share/applications/mimeinfo.cache" \
    || fail "the menu database does not open projects with qx-ide"
grep -q 'TAG+="uaccess"' "$ROOT/usr/lib/udev/rules.d/70-qx-tools.rules" || fail "udev rules without uaccess"

as_user() {
    chroot "$ROOT" /usr/sbin/runuser -u qxuser -- /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/qxuser \
        USER=qxuser LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen "$@"
}

step "qxcli build of samples copied to a temporary folder (user qxuser)"
as_user sh -c 'd=$(mktemp -d) && cp -r /usr/share/qx-tools/samples/Blink14 /usr/share/qx-tools/samples/CTimer "$d" &&
    qxcli build "$d/Blink14/Blink14.prj" && ls "$d/Blink14/output/" | grep -qi "blink14.hex" &&
    qxcli build "$d/CTimer/CTimer18.prj" && echo "$d" >/tmp/qx-cleanroom-work' \
    || fail "qxcli build"
WORK=$(cat "$ROOT/tmp/qx-cleanroom-work")

step "qx-devsim with qxcli program and verify (user qxuser)"
as_user sh -c "qx-devsim --no-state >/tmp/qx-devsim.log 2>&1 & pid=\$!; sleep 1;
    qxcli devices && qxcli program '$WORK/Blink14/Blink14.prj' && qxcli verify '$WORK/Blink14/Blink14.prj'; rc=\$?;
    kill \$pid; wait \$pid; exit \$rc" || fail "program/verify on the simulated chip"

for program in qx-ide qx-translator qx-reflash; do
    step "$program offscreen to its idle window (user qxuser)"
    out=$(as_user timeout 120 "$program" --startup-time 2>&1) || { echo "$out"; fail "$program did not start"; }
    echo "$out" | grep -q '^startup-ms' || { echo "$out"; fail "$program did not reach its idle window"; }
    echo "  $out"
done

step "qx-ide opens a source in its editor (user qxuser)"
# The editing component is a module the IDE loads for the first editor view; without it the
# IDE would stop at its message box and never report an idle window.
out=$(as_user timeout 60 qx-ide --startup-time "$WORK/Blink14/main.asm" 2>&1) || { echo "$out"; fail "qx-ide did not open a source"; }
echo "$out" | grep -q '^startup-ms' || { echo "$out"; fail "qx-ide did not open a source"; }

step "nothing written into the installation"
in_root dpkg --verify qx-tools || fail "installed files changed"
extra=$(cd "$ROOT" && find usr/share/qx-tools usr/lib/qx-tools -newer tmp/qx-installed -print)
[ -z "$extra" ] || fail "written below the prefix: $extra"
[ ! -e "$ROOT/usr/share/qx-tools/LastSelChip.TXT" ] || fail "LastSelChip.TXT in the installation"

step "dpkg --purge qx-tools leaves only the user's files"
in_root dpkg --purge qx-tools >>"$BUILD/cleanroom-apt.log" 2>&1 || fail "dpkg --purge"
snapshot >"$BUILD/cleanroom-after.txt"
if ! diff -u "$BUILD/cleanroom-before.txt" "$BUILD/cleanroom-after.txt"; then
    fail "files left behind or lost by the removal"
fi
unmount_all
rm -rf "$ROOT"
step "passed in $(($(date +%s) - START)) s"
