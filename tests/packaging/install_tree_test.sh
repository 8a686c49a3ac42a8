#!/usr/bin/env bash
# The install rules: `cmake --install` into an empty prefix gives the package's layout; the
# installed qxcli and qx-devsim find their installation under share/qx-tools, build a sample
# copied out of it, program and verify the simulated chip, the installed IDE opens its source in
# the editor, and nothing is written below the prefix.
set -euo pipefail
BUILD=$1
tmp=$(mktemp -d)
devsim=
cleanup() { [ -n "$devsim" ] && kill "$devsim" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix=$tmp/usr
cmake --install "$BUILD" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }
for f in bin/qxcli bin/qx-devsim lib/qx-tools/qxcli lib/qx-tools/qx-devsim lib/udev/rules.d/70-qx-tools.rules \
         share/qx-tools/mcu.packet share/qx-tools/Bin/CHIP.SYS share/qx-tools/Bin/QXTOOLS.INI \
         share/qx-tools/Device/QX8K16.dev share/qx-tools/Device/NoDev.dev share/qx-tools/Version.TXT \
         share/qx-tools/samples/Blink14/Blink14.prj share/qx-tools/samples/Blink14/MathLib14.A \
         share/mime/packages/qx-tools.xml; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
grep -q '^Shared=1' "$prefix/share/qx-tools/Bin/QXTOOLS.INI" || fail "the installed QXTOOLS.INI is not marked shared"
# Only the sources and the build's own products: no build outputs of runs in the sample folder.
[ -z "$(find "$prefix/share/qx-tools/samples" -type d \( -iname obj -o -iname output -o -iname lnk \))" ] \
    || fail "build folders in the installed samples"
if [ -e "$BUILD/sample/IDE" ]; then
    for f in bin/qx-ide bin/qx-translator bin/qx-reflash share/qx-tools/Bin/Upgrade.exe lib/qx-tools/qx_editor.so \
             share/applications/qx-ide.desktop share/icons/hicolor/scalable/apps/qx-reflash.svg; do
        [ -e "$prefix/$f" ] || fail "$f is not installed"
    done
    [ "$(readlink -f "$prefix/share/qx-tools/Bin/Upgrade.exe")" = "$(readlink -f "$prefix/lib/qx-tools/Reflash")" ] \
        || fail "Bin/Upgrade.exe does not start Reflash"
    # The editing component is loaded by IDE on the first editor view, never at its start.
    ! readelf -d "$prefix/lib/qx-tools/IDE" | grep NEEDED | grep -Eq 'qscintilla|PrintSupport' \
        || fail "IDE links the editing component's libraries"
fi

export HOME=$tmp/home QX_DOCUMENTS_DIR=$tmp/home/Documents QX_DEVSIM_DIR=$tmp/devsim
unset XDG_CONFIG_HOME XDG_STATE_HOME XDG_CACHE_HOME
mkdir -p "$HOME"
touch "$tmp/installed"
sleep 1  # file times below have a one-second grain on some file systems
cp -r "$prefix/share/qx-tools/samples/Blink14" "$tmp/work"
"$prefix/bin/qxcli" build "$tmp/work/Blink14.prj" >"$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; fail "qxcli build"; }
ls "$tmp/work/output" | grep -qi '^blink14\.hex$' || fail "no HEX image after the build"
"$prefix/bin/qx-devsim" --no-state >"$tmp/devsim.log" 2>&1 &
devsim=$!
for _ in $(seq 100); do grep -q serving "$tmp/devsim.log" && break; sleep 0.1; done
"$prefix/bin/qxcli" program "$tmp/work/Blink14.prj" || fail "qxcli program"
"$prefix/bin/qxcli" verify "$tmp/work/Blink14.prj" || fail "qxcli verify"
if [ -e "$BUILD/sample/IDE" ]; then
    # The installed IDE opens a source in its editor (the module from lib/qx-tools); without the
    # module it would stop at its message box instead of reaching an idle window.
    out=$(QT_QPA_PLATFORM=offscreen timeout 60 "$prefix/bin/qx-ide" --startup-time "$tmp/work/main.asm" 2>&1) \
        || { echo "$out"; fail "qx-ide did not open a source"; }
    echo "$out" | grep -q '^startup-ms' || { echo "$out"; fail "qx-ide did not open a source"; }
fi
written=$(find "$prefix" -newer "$tmp/installed")
[ -z "$written" ] || fail "written below the prefix: $written"
echo "install tree: layout, build, program and verify from $prefix"
