#!/usr/bin/env bash
# Installs what is missing, builds, and starts the system on its embedded default.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)

# The server keeps its data/ and set/ under this root; a fresh root gets the shipped list and
# template databases and one demo account set, made by the program's own create path.
root=${TALLYVAN_ROOT:-$top/run-root}
mkdir -p "$root"
# One system per root: the lock is held by this script and, through the inherited
# descriptor, by the programs it starts, so it is free again only when all have ended.
exec 9>"$root/.run.lock"
if ! flock -n 9; then
  echo "Tallyvan is already running (root $root): use its windows; the server sits in the" \
    "notification area." >&2
  exit 0
fi

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${TALLYVAN_BUILD_DIR:-$top/build}
gui=()
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  gui=(xvfb-run -a) # no screen: run on a virtual one
fi
port=$(sed -n 's/^[[:space:]]*DataPort[[:space:]]*=[[:space:]]*\([0-9]*\).*/\1/p' \
  "$root/set/Set.Ini" 2>/dev/null | head -n1 || true)
port=${port:-1687}
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
# Nothing of this root runs (the lock says so): whoever answers on the port now is another
# program, and only the server's own end says whether it could start.
taken=0
if port_open; then taken=1; fi

# The demo set is made before the service starts; a service that cannot start (its port is
# taken) ends the server with the reason on standard error instead of a box nobody sees.
"${gui[@]}" "$build/server/app/TallyvanServer" --root "$root" \
  --create-demo "演示账套" --demo-folder demo --exit-on-start-failure &
server_pid=$!
server_ended() {
  local status=0
  wait "$server_pid" || status=$?
  if [[ $status -ne 0 ]]; then
    echo "TallyvanServer ended with status $status before serving; no client started." >&2
    exit "$status"
  fi
}
if [[ $taken -eq 1 ]]; then
  server_ended # an end without failure: another server of this root was asked to show itself
else
  for _ in $(seq 1 60); do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      server_ended
      break
    fi
    if port_open; then
      echo "TallyvanServer is serving on port $port (root $root, pid $server_pid)."
      break
    fi
    sleep 0.5
  done
fi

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
if kill -0 "$server_pid" 2>/dev/null; then
  wait "$server_pid"
fi
