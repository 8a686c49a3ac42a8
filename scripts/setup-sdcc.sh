#!/usr/bin/env bash
# Builds SDCC with only its PIC14 and PIC16 ports from Debian's source package, once per machine,
# into a cache folder. Debian's binary sdcc leaves both ports out; the C compiler stand-ins
# (standins/cc) drive this build together with gputils.
#
# The build is skipped when the cache folder already holds the compiler and its run-time
# libraries (checked file by file: the library makefiles ignore their own errors, so make's exit
# status says nothing). Prints the cache folder on its last line.
#
#   QX_SDCC_PREFIX   cache folder (default ${XDG_CACHE_HOME:-$HOME/.cache}/qx-sdcc/4.2.0)
set -euo pipefail

SDCC_VERSION=4.2.0
PREFIX="${QX_SDCC_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/qx-sdcc/$SDCC_VERSION}"

# What the stand-ins need; a prefix missing any of these is rebuilt.
REQUIRED=(
    bin/sdcc
    bin/sdcpp
    share/sdcc/include/stdint.h
    share/sdcc/include/pic14/pic14devices.txt
    share/sdcc/include/pic16/pic16devices.txt
    share/sdcc/lib/pic14/libsdcc.lib
    share/sdcc/lib/pic14/libm.lib
    share/sdcc/lib/pic16/libsdcc.lib
    share/sdcc/lib/pic16/libc18f.lib
    share/sdcc/lib/pic16/libm18f.lib
    share/sdcc/lib/pic16/crt0iz.o
)

sdcc_complete() {
    local f
    for f in "${REQUIRED[@]}"; do
        [ -s "$1/$f" ] || return 1
    done
    "$1/bin/sdcc" -v >/dev/null 2>&1
}

if sdcc_complete "$PREFIX"; then
    echo "$PREFIX"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

need=()
for p in bison flex libboost-dev zlib1g-dev gputils dpkg-dev make g++; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        need+=("$p")
    fi
done
if [ ${#need[@]} -gt 0 ]; then
    echo "setup-sdcc: installing ${need[*]}" >&2
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq "${need[@]}" >&2
fi

# A fresh machine often lists only binary archives: derive source entries from the Debian
# archives it already uses (same mirror, suites, components and key) and read their indexes.
add_deb_src() {
    local out=/etc/apt/sources.list.d/qx-deb-src.sources tmp
    tmp=$(mktemp)
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && [ "$f" != "$out" ] || continue
        awk 'BEGIN { RS=""; ORS="\n\n" }
             /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ && /(^|\n)URIs:[^\n]*\/(debian|ubuntu)(-security)?\/?([ \t\n]|$)/ {
                 sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk '$1 == "deb" && $0 ~ /\/(debian|ubuntu)(-security)?\/? / {
                 sub(/^deb[ \t]/, "deb-src "); print }' "$f" |
            awk '{ split($0, a, " "); printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", a[2], a[3];
                   for (i = 4; i <= length(a); i++) printf " %s", a[i]; printf "\n\n" }' >>"$tmp"
    done
    if [ ! -s "$tmp" ]; then
        rm -f "$tmp"
        echo "setup-sdcc: no Debian archive found in the apt sources to derive a deb-src entry from" >&2
        return 1
    fi
    echo "setup-sdcc: adding source archives ($out)" >&2
    $SUDO install -m 0644 "$tmp" "$out"
    rm -f "$tmp"
    $SUDO apt-get update -qq >&2
}

if ! apt-cache showsrc sdcc 2>/dev/null | grep -q '^Package: sdcc'; then
    add_deb_src
fi

start=$(date +%s)
work=$(mktemp -d "${TMPDIR:-/tmp}/qx-sdcc-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "setup-sdcc: fetching the sdcc source package" >&2
apt-get source -qq "sdcc" >&2
src=$(find . -maxdepth 1 -type d -name 'sdcc-*' | head -n1)
[ -n "$src" ] || { echo "setup-sdcc: the source package did not unpack" >&2; exit 1; }
cd "$src"

# Known snags of a PIC-only build from the dfsg tarball:
# - without sdbinutils the libraries must not wait for it;
# - two pic14 libc objects include a vendor device header the tarball does not carry;
# - make must not regenerate the autotools files (the timestamps of the unpacked tree vary).
sed -i 's/^\(sdcc-libs:.*\)sdcc-sdbinutils/\1/' Makefile.in
sed -i 's/[^ \t]*strm\(mssp\|usart\)\.\(c\|\$(OBJEXT)\)\([ \t]\|$\)/\3/g' device/lib/pic14/libc/Makefile.in
NOAUTO=(ACLOCAL=true AUTOCONF=true AUTOMAKE=true AUTOHEADER=true)

ports=(mcs51 z80 z180 r2k r2ka r3ka sm83 tlcs90 ez80_z80 z80n ds390 ds400 hc08 s08 stm8
       pdk13 pdk14 pdk15 pdk16 mos6502 mos65c02)
disable=()
for p in "${ports[@]}"; do disable+=("--disable-$p-port"); done
staging="$PREFIX.new"
rm -rf "$staging"
echo "setup-sdcc: configuring (PIC14 and PIC16 ports only)" >&2
nice ./configure -q --prefix="$staging" "${disable[@]}" --enable-pic14-port --enable-pic16-port \
    --disable-ucsim --disable-sdcdb --disable-sdbinutils --disable-packihx --disable-non-free \
    --disable-doc >&2
echo "setup-sdcc: building (a few minutes)" >&2
nice make -s -j"$(nproc)" "${NOAUTO[@]}" >"$work/make.log" 2>&1 ||
    { tail -n 40 "$work/make.log" >&2; echo "setup-sdcc: make failed" >&2; exit 1; }
nice make -s "${NOAUTO[@]}" install >>"$work/make.log" 2>&1 ||
    { tail -n 40 "$work/make.log" >&2; echo "setup-sdcc: make install failed" >&2; exit 1; }
if ! sdcc_complete "$staging"; then
    for f in "${REQUIRED[@]}"; do [ -s "$staging/$f" ] || echo "setup-sdcc: missing $f" >&2; done
    grep -i -m 20 'error' "$work/make.log" >&2 || true
    echo "setup-sdcc: the build left an incomplete installation" >&2
    exit 1
fi
rm -rf "$PREFIX"
mkdir -p "$(dirname "$PREFIX")"
mv "$staging" "$PREFIX"
echo "setup-sdcc: SDCC $SDCC_VERSION built in $(( $(date +%s) - start )) s" >&2
echo "$PREFIX"
