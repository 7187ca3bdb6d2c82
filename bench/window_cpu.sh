#!/bin/sh
# The game's processor time and memory in a real X window (Xvfb, no graphics card), as a player
# would run it: the main menu, then the Aether with four signals (continued from
# four_signals_save.json), each measured for a while once start-up has settled. CPU is utime + stime from /proc/PID/stat
# over the measured time, in cores; RSS is VmRSS at its end.
#
# Usage: bench/window_cpu.sh ZANTO_BINARY [RUNS] [SECONDS] [SIZE...]
#   e.g. bench/window_cpu.sh build/zanto 3 20 1024x576 1280x720
# Environment passed on to the game (ZANTO_RENDERER, SDL_*) chooses its presentation path.
# Needs Xvfb and xdotool (scripts/install-deps); SHOTS=DIR keeps a screenshot of each screen.
# The game's cache folder is a scratch one, filled by an unmeasured first start as a player's is
# after the first start; COLD=1 empties it before every run instead, to measure a first start.
set -eu
binary=$(realpath "${1:?usage: window_cpu.sh ZANTO_BINARY [RUNS] [SECONDS] [SIZE...]}")
runs=${2:-3}
seconds=${3:-20}
shift $(($# < 3 ? $# : 3))
sizes=${*:-1024x576 1280x720}
data_root=$(realpath "$(dirname "$0")/../zanto_port")
settle=3
ticks_per_second=$(getconf CLK_TCK)

scratch=$(mktemp -d)
xvfb_pid=""
game_pid=""
stop_all() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap stop_all EXIT INT TERM

# An installed copy, so the new game saves under the scratch folder, never over a player's save.
installed_root="$scratch/share/games/zanto/zanto_port"
mkdir -p "$scratch/games" "$installed_root/assets"
cp "$binary" "$scratch/games/zanto"
cp -r "$data_root/data" "$installed_root/data"
cp -r "$data_root/assets/images" "$installed_root/assets/images"
ln -s "$data_root/assets/audio" "$installed_root/assets/audio"

Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
tries=0
while [ ! -s "$scratch/display" ] && [ $tries -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
DISPLAY=:$(head -n 1 "$scratch/display")
export DISPLAY

XDG_CACHE_HOME="$scratch/cache"
XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME XDG_CONFIG_HOME

# Starts the game on a fresh copy of the save with four signals; sets game_pid.
start_game() {
    rm -rf "$scratch/save"
    mkdir -p "$scratch/save/ZANTO Skelda Port"
    cp "$(dirname "$0")/four_signals_save.json" "$scratch/save/ZANTO Skelda Port/savegame.json"
    LOCALAPPDATA="$scratch/save" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        "$scratch/games/zanto" 2>"$scratch/stderr" &
    game_pid=$!
}

# Processor ticks (user + system) the process has used so far.
cpu_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

rss_mib() {
    awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

# Measures the running game for the given seconds: "<cores> <RSS MiB>".
measure() {
    before=$(cpu_ticks "$game_pid")
    sleep "$seconds"
    after=$(cpu_ticks "$game_pid")
    echo "$before $after $(rss_mib "$game_pid")" |
        awk -v hz="$ticks_per_second" -v s="$seconds" '{ printf "%.4f %s", ($2 - $1) / hz / s, $3 }'
}

shot() {
    [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/$1.png" || true
}

if [ -z "${COLD:-}" ]; then
    start_game
    timeout 30 xdotool search --sync --name ZANTO >/dev/null
    sleep "$settle"
    kill "$game_pid"
    wait "$game_pid" || true
    game_pid=""
fi

for size in $sizes; do
    width=${size%x*}
    height=${size#*x}
    run=1
    while [ "$run" -le "$runs" ]; do
        [ -n "${COLD:-}" ] && rm -rf "$XDG_CACHE_HOME"
        start_game
        window=$(timeout 30 xdotool search --sync --name ZANTO | head -n 1)
        xdotool windowsize "$window" "$width" "$height"
        sleep "$settle"
        menu=$(measure)
        shot "menu-$size"
        xdotool key Down Return # CONTINUE: the field opens with four signals
        sleep "$settle"
        aether=$(measure)
        shot "aether-$size"
        xdotool key Escape
        sleep 0.5
        xdotool key Escape
        wait "$game_pid" || true
        game_pid=""
        echo "$size run $run: menu ${menu% *} core ${menu#* } MiB;" \
            "aether ${aether% *} core ${aether#* } MiB"
        run=$((run + 1))
    done
done
