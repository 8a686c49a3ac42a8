#!/usr/bin/env bash
# Starts Translator and Reflash under Xvfb on the sample installation and saves a screenshot of
# each window, Translator once in English and once in Chinese (Reflash is Chinese only), with a
# simulated writer (qx-devsim) attached when it is built.
# Translator opens the burn file of a built sample project, else one qxcli makes.
#   scripts/screenshot-translator.sh [SAMPLE_INSTALLATION] [OUTPUT_DIR]
# Defaults: build/sample (or the newest build*/sample holding Translator) and screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
sample=${1:-}
if [ -z "$sample" ]; then
    for d in build/sample $(ls -td build*/sample 2>/dev/null); do
        if [ -x "$d/Translator" ]; then sample=$d; break; fi
    done
fi
if [ -z "$sample" ] || [ ! -x "$sample/Translator" ]; then
    echo "screenshot-translator: no sample installation with Translator found (build first)" >&2
    exit 1
fi
sample=$(cd "$sample" && pwd)
out=$(mkdir -p "${2:-screenshots}" && cd "${2:-screenshots}" && pwd)
work=$(mktemp -d /tmp/qxtrshotXXXXXX)
trap 'rm -rf "$work"' EXIT
# A copy of the installation: Translator writes LastSelChip.TXT into its folder.
mkdir -p "$work/install"
cp -r "$sample"/Bin "$sample"/Device "$sample"/Pats "$work/install/"
cp "$sample"/Version.TXT "$work/install/" 2>/dev/null || true
burnfile=$(ls "$sample"/samples/*/output/*.[qQ][xX][pP] 2>/dev/null | head -n 1 || true)
if [ -z "$burnfile" ] && [ -x "$sample/qxcli" ]; then
    burnfile="$work/demo.QXP"
    "$sample/qxcli" --install "$work/install" burn new QX2E16 -o "$burnfile" --comment "demo lot 1" \
        --range 0-FF >/dev/null || burnfile=""
fi
# A simulated writer holding the burn file in its first slot: the programmer pane lists it.
if [ -x "$sample/qx-devsim" ]; then
    export QX_DEVSIM_DIR="$work/dev" QX_HID_BACKENDS=sim
    "$sample/qx-devsim" --dir "$work/dev" --no-state --install "$sample" --device writer > "$work/devsim.log" 2>&1 &
    devsim=$!
    trap 'kill "$devsim" 2>/dev/null || true; wait "$devsim" 2>/dev/null || true; rm -rf "$work"' EXIT
    for _ in $(seq 50); do ls "$work/dev"/*.sock >/dev/null 2>&1 && break; sleep 0.1; done
    if [ -n "$burnfile" ] && [ -x "$sample/qxcli" ]; then
        "$sample/qxcli" --install "$work/install" writer download "$burnfile" >/dev/null || true
    fi
fi
for lang in en zh; do
    config="$work/config-$lang"
    mkdir -p "$config/qxtools"
    id=$([ "$lang" = zh ] && echo 0 || echo 1)
    printf '[VersionChecking]\nSystemLangID=%s\n' "$id" > "$config/qxtools/RIRAvireZAZ.ini"
    XDG_CONFIG_HOME="$config" TMPDIR="$work" xvfb-run -a -s "-screen 0 1400x900x24" \
        "$sample/Translator" --install "$work/install" --screenshot "$out/translator-$lang.png" ${burnfile:+"$burnfile"}
    echo "$out/translator-$lang.png"
done
printf 'QX-LINK sample image' > "$work/QX-LINK_V1.fw"
xvfb-run -a -s "-screen 0 1400x900x24" "$sample/Reflash" --image "$work/QX-LINK_V1.fw" --screenshot "$out/reflash-zh.png"
echo "$out/reflash-zh.png"
