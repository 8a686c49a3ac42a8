#!/usr/bin/env bash
# Starts the IDE under Xvfb on a copy of a sample project, builds it and saves a screenshot of
# the main window, once in English and once in Chinese; then, with a simulated emulator
# (qx-devsim), a halted debug session of the Counter16 sample with the four debug views
# (ide-debug-en.png, ide-debug-zh.png; ide-debug-code-*.png with the memory view's Code tab), and
# one of the C sample CTimer18 (ide-debug-c-en.png).
#   scripts/screenshot-ide.sh [SAMPLE_INSTALLATION] [OUTPUT_DIR]
# Defaults: build/sample (or the newest build*/sample holding IDE) and screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
sample=${1:-}
if [ -z "$sample" ]; then
    for d in build/sample $(ls -td build*/sample 2>/dev/null); do
        if [ -x "$d/IDE" ]; then sample=$d; break; fi
    done
fi
if [ -z "$sample" ] || [ ! -x "$sample/IDE" ]; then
    echo "screenshot-ide: no sample installation with IDE found (build first)" >&2
    exit 1
fi
sample=$(cd "$sample" && pwd)
out=$(mkdir -p "${2:-screenshots}" && cd "${2:-screenshots}" && pwd)
work=$(mktemp -d /tmp/qxshotXXXXXX)
trap 'rm -rf "$work"' EXIT
project_src=$(ls -d "$sample"/samples/*/ 2>/dev/null | head -n 1 || true)
args=()
if [ -n "$project_src" ]; then
    name=$(basename "$project_src")
    cp -r "$project_src" "$work/$name"
    cp "$sample"/samples/*.A "$work/" 2>/dev/null || true
    prj=$(ls "$work/$name"/*.prj | head -n 1)
    src=""
    for f in "$work/$name"/main.asm "$work/$name"/main.c "$work/$name"/*.asm "$work/$name"/*.c; do
        if [ -f "$f" ]; then src=$f; break; fi
    done
    args=(--build "$prj" ${src:+"$src"})
fi
for lang in en zh; do
    config="$work/config-$lang"
    mkdir -p "$config/qxtools" "$work/docs"
    id=$([ "$lang" = zh ] && echo 0 || echo 1)
    printf '[VersionChecking]\nSystemLangID=%s\n' "$id" > "$config/qxtools/DEDErezuDIDE.ini"
    XDG_CONFIG_HOME="$config" QX_DOCUMENTS_DIR="$work/docs" \
        xvfb-run -a -s "-screen 0 1400x900x24" \
        "$sample/IDE" --install "$sample" --screenshot "$out/ide-$lang.png" "${args[@]}"
    echo "$out/ide-$lang.png"
done

# A halted debug session against the simulated emulator.
counter="$sample/samples/Counter16"
if [ -d "$counter" ] && [ -x "$sample/qx-devsim" ]; then
    cp -r "$counter" "$work/Counter16"
    export QX_DEVSIM_DIR="$work/dev" QX_HID_BACKENDS=sim
    "$sample/qx-devsim" --dir "$work/dev" --no-state --install "$sample" --device 'emulator:reply_us=0' \
        > "$work/devsim.log" 2>&1 &
    devsim=$!
    trap 'kill "$devsim" 2>/dev/null || true; rm -rf "$work"' EXIT
    for _ in $(seq 50); do [ -e "$work/dev" ] && break; sleep 0.1; done
    for lang in en zh; do
        config="$work/config-$lang"
        XDG_CONFIG_HOME="$config" QX_DOCUMENTS_DIR="$work/docs" \
            xvfb-run -a -s "-screen 0 1400x900x24" \
            "$sample/IDE" --install "$sample" --screenshot "$out/ide-debug-$lang.png" --build --debug-session \
            --watch count "$work/Counter16/Counter16.prj" "$work/Counter16/main.asm"
        echo "$out/ide-debug-$lang.png"
        # The same session with the Code tab: the program, also after the target ran.
        XDG_CONFIG_HOME="$config" QX_DOCUMENTS_DIR="$work/docs" \
            xvfb-run -a -s "-screen 0 1400x900x24" \
            "$sample/IDE" --install "$sample" --screenshot "$out/ide-debug-code-$lang.png" --debug-session \
            --memory-tab code --watch count "$work/Counter16/Counter16.prj" "$work/Counter16/main.asm"
        echo "$out/ide-debug-code-$lang.png"
    done
    # The C sample (built by the XC8 stand-in when SDCC is staged): stepped by C lines, a global
    # and a structure watched.
    ctimer="$sample/samples/CTimer"
    if [ -d "$ctimer" ] && [ -x "$sample/../toolchain-stage/mcu/sdcc/bin/sdcc" ]; then
        cp -r "$ctimer" "$work/CTimer"
        XDG_CONFIG_HOME="$work/config-en" QX_DOCUMENTS_DIR="$work/docs" \
            xvfb-run -a -s "-screen 0 1400x900x24" \
            "$sample/IDE" --install "$sample" --screenshot "$out/ide-debug-c-en.png" --build --debug-session \
            --watch checksum --watch progress "$work/CTimer/CTimer18.prj" "$work/CTimer/main.c"
        echo "$out/ide-debug-c-en.png"
    fi
fi
