#!/usr/bin/env bash
# Installs what is missing, builds, and opens the tool on a simulated reader.
# Without a display it runs under Xvfb, connects, sends the identity request from the
# console page, saves a screenshot and prints its path.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
q3l_install_deps xvfb xauth
q3l_build

simlog=$(mktemp)
# The demo's settings give the tool the same device-name write code (app/main.cpp).
./build/sim/q3l-sim --tcp 127.0.0.1:0 --model 8141 --name "DEMO DOOR" --name-write-code 5A3CC3A5 >"$simlog" 2>&1 &
simpid=$!
trap 'kill $simpid 2>/dev/null || true; rm -f "$simlog"' EXIT
port=""
for _ in $(seq 1 100); do
    port=$(sed -n 's/^tcp 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$simlog")
    if [ -n "$port" ] && grep -q '^ready$' "$simlog"; then break; fi
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "the simulated reader did not start:" >&2
    cat "$simlog" >&2
    exit 1
fi
echo "Simulated reader on 127.0.0.1:$port"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    ./build/app/q3l-tools --demo "$port"
else
    mkdir -p shots
    shot="$PWD/shots/run.png"
    xvfb-run -a -s "-screen 0 1024x768x24" ./build/app/q3l-tools --demo "$port" --mute --screenshot "$shot"
fi
