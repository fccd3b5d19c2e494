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

# The client keeps its own data/ and set/ beside the server's; a fresh one is pointed at this
# server (address, port and the server's connection password) and asks to confirm them.
client_root="$root/client"
client_ini="$client_root/set/Set.Ini"
if [[ ! -f "$client_ini" ]]; then
  mkdir -p "$client_root/set"
  password=$(sed -n 's/^[[:space:]]*ConnectionPassword[[:space:]]*=[[:space:]]*\([^[:space:]]*\).*/\1/p' \
    "$root/set/Set.Ini" 2>/dev/null | head -n1 || true)
  printf '[FuWuSeZhi]\r\nLianJieLeiXin=0\r\nHostName=127.0.0.1\r\nSuJuFuWuDuanKou=%s\r\nLianJieMiMa=%s\r\n' \
    "$port" "$password" > "$client_ini"
fi
"${gui[@]}" "$build/client/app/TallyvanClient" --root "$client_root" &
echo "TallyvanClient started (root $client_root, pid $!)."
wait "$server_pid"
