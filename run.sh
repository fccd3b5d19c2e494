#!/usr/bin/env bash
# Installs what is missing, builds, and starts the system on its embedded default.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
echo "The server and client programs are not built yet; the libraries and tests are."
