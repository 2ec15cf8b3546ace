#!/usr/bin/env bash
# Installs what running needs and is missing, builds only the window, the command line and
# the simulator, and runs Zarvon against a simulated camera fleet in a private network
# namespace (the window on a display, else the command-line search).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
bash scripts/build.sh run
exec bash scripts/run-gui.sh build/dev
