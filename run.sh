#!/usr/bin/env bash
# Installs what is missing, builds, and starts the system on its embedded default.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${TALLYVAN_BUILD_DIR:-$top/build}

# The server keeps its data/ and set/ under this root; a fresh root gets the shipped list and
# template databases and one demo account set, made by the program's own create path.
root=${TALLYVAN_ROOT:-$top/run-root}
mkdir -p "$root"
gui=()
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  gui=(xvfb-run -a) # no screen: run on a virtual one
fi
"${gui[@]}" "$build/server/app/TallyvanServer" --root "$root" \
  --create-demo "演示账套" --demo-folder demo &
server_pid=$!
port=$(sed -n 's/^[[:space:]]*DataPort[[:space:]]*=[[:space:]]*\([0-9]*\).*/\1/p' \
  "$root/set/Set.Ini" 2>/dev/null | head -n1 || true)
port=${port:-1687}
for _ in $(seq 1 60); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "TallyvanServer is serving on port $port (root $root, pid $server_pid)."
    break
  fi
  sleep 0.5
done
wait "$server_pid"
