#!/usr/bin/env bash
# Screenshots of Kelvaro in every skin, to look at: for each skin the program starts on a
# private X server in the library folder, opens a chapter, the find dialog and a menu, and
# leaves two pictures per skin (<n>-<skin>-find.png, <n>-<skin>-menu.png) in the output folder.
#   scripts/skin-screenshots.sh [library folder] [output folder]
#       default library: ~/.local/share/Kelvaro/library; default output: ./skin-screenshots
#   environment: KELVARO_DISPLAY (default :91), KELVARO_SKINS (names separated by "|")
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
library=${1:-${KELVARO_LIBRARY:-${XDG_DATA_HOME:-$HOME/.local/share}/Kelvaro/library}}
out=$(mkdir -p "${2:-skin-screenshots}" && cd "${2:-skin-screenshots}" && pwd)
display=${KELVARO_DISPLAY:-:91}
program="$root/build/kelvaro"
[[ -x "$program" ]] || { echo "skin-screenshots: build Kelvaro first (scripts/build.sh)" >&2; exit 1; }
[[ -f "$library/wxlb.dbx" ]] || { echo "skin-screenshots: no library in $library" >&2; exit 1; }
default_skins="Amethyst Kamri|Iceberg Classico|Cyan Night|Auric|Lavender Classico|\
Emerald Light Slate|Luna|Cyan Dusk|Silver|Aqua Light Slate|Slate Classico|Sapphire Kamri|\
Metropolis UI Blue|Turquoise Gray|Light|Metropolis UI Green|Smokey Quartz Kamri"
IFS='|' read -r -a skins <<<"${KELVARO_SKINS:-$default_skins}"

# The settings file lives next to the executable: each run gets a copy of the program in a
# folder of its own, so the user's own settings stay as they are.
work=$(mktemp -d)
xvfb_pid=
kelvaro_pid=
cleanup() {
    [[ -n "$kelvaro_pid" ]] && kill "$kelvaro_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp "$program" "$work/kelvaro"
# The skins are read from the library's folder "style", as scripts/run.sh puts them there.
mkdir -p "$library/style"
cp -f "$root"/style/*.vsf "$library/style/"

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Waits for a window whose name is exactly $1 and prints its id.
wait_window() {
    for _ in $(seq 100); do
        if id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "skin-screenshots: no window \"$1\"" >&2
    return 1
}

# Clicks at x,y inside the window $1.
click_in() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
    sleep 0.5
}

n=0
for skin in "${skins[@]}"; do
    n=$((n + 1))
    name=$(printf '%02d-%s' "$n" "${skin// /}")
    printf '[Kelvaro]\n皮肤=%s\n' "$skin" >"$work/Kelvaro.ini"
    (cd "$library" && exec "$work/kelvaro") >"$work/kelvaro.log" 2>&1 &
    kelvaro_pid=$!
    main=$(wait_window 'Kelvaro  \(24亿字2万种图书28万卷\)  V3.2')
    sleep 1
    # A chapter: 集部 › 别集, its first book and that book's first chapter (史部 and 子部,
    # open at start, are closed on the way).
    click_in "$main" 60 62
    xdotool key Left Down Left Down Down Down Right
    sleep 1
    xdotool key Down Right
    sleep 1
    xdotool key Down Return
    sleep 1
    # 文件编辑 › 文中查找, the find dialog over the chapter.
    click_in "$main" 30 13
    xdotool key Down Down Return
    find=$(wait_window '查找')
    sleep 0.5
    import -display "$display" -window root "$out/$name-find.png"
    xdotool windowactivate --sync "$find" 2>/dev/null || true
    xdotool key Escape
    sleep 0.3
    # The menu 软件设置 with its skin sub-menu open.
    click_in "$main" 700 13
    xdotool key Down Down Down Right
    sleep 0.5
    import -display "$display" -window root "$out/$name-menu.png"
    xdotool key Escape Escape
    kill "$kelvaro_pid"
    wait "$kelvaro_pid" 2>/dev/null || true
    kelvaro_pid=
    echo "$skin: $out/$name-find.png $out/$name-menu.png"
done
