#!/usr/bin/env bash
# Builds the demo's add-on scenery (BGL files) from demo/sim/addon_scenery.txt
# into demo/sim (paths in the table are relative to it).
# Usage: scripts/make_demo_scenery.sh <build folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/run"}
"$build/tests/vntr-bgl-table" "$root/demo/sim/addon_scenery.txt" "$root/demo/sim" >/dev/null
