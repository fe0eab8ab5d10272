#!/usr/bin/env bash
# Builds what the demo runs and runs it: the simulator stand-in with the demo
# aircraft and scenario, the RealTraffic stand-in replaying the demo recording,
# a local update server with the demo's data base, and the program in its own
# program folder under build/run/demo-run, filled from demo/ (which the demo
# only reads). Installs what is missing first; starts a virtual display when
# none is set. Closing the program's window (or Ctrl-C) ends the demo: the
# program first, so that it removes its aircraft from the simulator stand-in,
# then everything else this script started.
#
# One demo at a time: while one runs, a second run.sh says so and changes
# nothing (no build, no file of the running demo touched).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/run"
run_folder="$build/demo-run"

# The lock is held as long as this script or anything it started runs (they
# inherit it), so a demo whose script was killed still counts as running.
mkdir -p "$build"
lock_file="$build/demo.lock"
exec 9>>"$lock_file"
if ! flock -n 9; then
  echo "A demo is already running (run.sh process $(cat "$lock_file" 2>/dev/null || echo '?'), in $run_folder)." >&2
  echo "This run changes nothing of it; close the running demo's window (or press Ctrl-C in its terminal) first." >&2
  exit 1
fi
echo "$$" >"$lock_file"

"$root/scripts/setup.sh"

# Only what the demo runs: the program, the two stand-ins, the demo's data and
# airport tools and the scenery builder. scripts/test.sh builds the rest.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" Vantrell_P3D vntr-simulator vntr-traffic-feed vntr-demo-data vntr-airport vntr-bgl-table
# The demo's add-on scenery (BGL files from demo/sim/addon_scenery.txt).
"$root/scripts/make_demo_scenery.sh" "$build"

program_folder="$run_folder/program"
appdata="$run_folder/appdata"
mkdir -p "$appdata/Vantrell_P3D" "$program_folder"
# The program folder's files come from demo/; what the program writes (its log,
# learned files, the simulator's SimConnect.cfg) stays in the run folder.
cp -R -u "$root/demo/docs" "$root/demo/input" "$program_folder/"

# RealTraffic counts as installed on this computer, so that the program serves
# the stand-in's connection; the demo simulator is the install path.
mkdir -p "$appdata/InsideSystems"
touch "$appdata/InsideSystems/RealTraffic.jar"
if [ ! -f "$appdata/Vantrell_P3D/parameters.xml" ]; then
  cat >"$appdata/Vantrell_P3D/parameters.xml" <<XML
<?xml version="1.0"?>
<parameters>
	<parameter name="SIM_INSTALL_PATH" value="$root/demo/sim" />
</parameters>
XML
fi

# Drive C: of the simulator's Windows paths is demo/drive_c: its ProgramData holds
# the scenery.cfg and scenery_add-ons.xml that name the demo's add-on scenery.
# Drive D: is the demo simulator's folder, where its AI add-on packages lie.
printf '[Drives]\n"C"="%s"\n"D"="%s"\n' "$root/demo/drive_c" "$root/demo/sim" >"$appdata/Vantrell_P3D/registry.reg"

# The simulator's list of add-on packages (demo/sim/add-ons.cfg: the two AI
# packages under D:\Addons and an inactive one): the automatic livery scan of
# the first start reads it and the packages' add-on.xml files. Every demo run
# scans the liveries again (a scan switches SCAN_LIVERIES off and saves it).
mkdir -p "$appdata/Lockheed Martin/Prepar3D v5"
cp "$root/demo/sim/add-ons.cfg" "$appdata/Lockheed Martin/Prepar3D v5/add-ons.cfg"
sed -i 's|name="SCAN_LIVERIES" value="false"|name="SCAN_LIVERIES" value="true"|' "$appdata/Vantrell_P3D/parameters.xml"

# Everything is started in a session of its own (setsid), so that Ctrl-C in
# the terminal reaches this script only, which then ends the program first and
# waits for it (it removes its aircraft from the simulator as it closes), and
# only then the stand-ins.
pids=()
program_pid=""
xvfb_pid=""
cleanup() {
  trap '' INT TERM
  local pid
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    echo "ending Vantrell_P3D (it removes its aircraft from the simulator) ..."
    kill -TERM "$program_pid" 2>/dev/null || true
    for _ in $(seq 1 300); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$program_pid" 2>/dev/null || true
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -z "${DISPLAY:-}" ]; then
  # shellcheck source=scripts/virtual_display.sh
  source "$root/scripts/virtual_display.sh"
  start_virtual_display
  echo "virtual display $DISPLAY started (no DISPLAY was set)"
fi

# The simulator stand-in on a free port; it writes SimConnect.cfg into the
# program folder so that the program finds it. Its flat world lies at
# Frankfurt's elevation, as the recording's altitudes and the airport data say.
port_file="$run_folder/simulator.port"
rm -f "$port_file"
setsid "$build/tools/simulator/vntr-simulator" --port 0 --port-file "$port_file" --config-dir "$program_folder" \
  --ground 364 --install "$root/demo/sim" --script "$root/demo/scenario.txt" --state "$run_folder/simulator-state.json" \
  --picture "$run_folder/tracks.png" --picture-title "EDDF Frankfurt: tracks of the live aircraft" \
  </dev/null >"$run_folder/simulator.txt" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -f "$port_file" ] && break; sleep 0.1; done
[ -f "$port_file" ] || { echo "the simulator stand-in did not start, see $run_folder/simulator.txt" >&2; exit 1; }
echo "simulator stand-in on port $(cat "$port_file") ($run_folder/simulator.txt)"
echo "a minute after the program connects, the stand-in writes its objects (the live aircraft, and the static parked aircraft on EDDF's free stands) as JSON into $run_folder/simulator.txt; its state at the end goes to $run_folder/simulator-state.json and a map of the aircraft's tracks to $run_folder/tracks.png"

# The update server stand-in: the demo's version file, data base and AIG
# regcodes (built from plain tables by vntr-demo-data), served on 127.0.0.1.
update_folder="$run_folder/update-server"
"$build/tools/demo-data/vntr-demo-data" "$update_folder" >/dev/null
# and the demo's archived airport files (P3D/...)
[ -d "$root/demo/update-server" ] && cp -r "$root/demo/update-server/." "$update_folder/downloads/"
update_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
setsid python3 -m http.server --bind 127.0.0.1 --directory "$update_folder" "$update_port" \
  >"$run_folder/update-server.txt" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$update_port/downloads/release/version_P3D.json')" \
    2>/dev/null && break
  sleep 0.1
done
echo "update server on http://127.0.0.1:$update_port/downloads/ ($run_folder/update-server.txt)"

# The demo's airport data as the program loads it: the world airport list, and
# EDDF's airport file found and read as the park airport's, with its stands,
# their overlapping neighbours, the learned uses and the quality factors.
# (A folder of its own with the demo's archived file as a local file: the
# program's own folder is left to the program.)
airport_folder="$run_folder/airport-demo"
rm -rf "$airport_folder"
mkdir -p "$airport_folder/input" "$airport_folder/airports/my_ORBX"
cp "$root/demo/input/airports_p3d.xml" "$airport_folder/input/"
cp "$root/demo/update-server/P3D/archive/stock/EDDF.xml" "$airport_folder/airports/my_ORBX/"
VNTR_DOWNLOAD_BASE="http://127.0.0.1:$update_port/downloads/" "$build/tools/airports/vntr-airport" --folder "$airport_folder" --airport EDDF --near 50.0493,8.5765 \
  >"$run_folder/airport-EDDF.json" 2>&1 || true
echo "EDDF's airport file as the program loads it: $run_folder/airport-EDDF.json"

# The RealTraffic stand-in: the recording, looped, and the program's server.
setsid "$build/tools/traffic-feed/vntr-traffic-feed" --recording "$root/demo/traffic/eddf_demo.rec" --loop \
  >"$run_folder/traffic-feed.txt" 2>&1 &
pids+=($!)
echo "traffic feed replaying demo/traffic/eddf_demo.rec ($run_folder/traffic-feed.txt)"

# Every demo run scans the demo's add-on scenery again (a scan switches
# SCAN_AIRPORTS off and saves it).
sed -i 's|name="SCAN_AIRPORTS" value="false"|name="SCAN_AIRPORTS" value="true"|' "$appdata/Vantrell_P3D/parameters.xml"
scan_log="$program_folder/output/info/AirportsScanLog.txt"
rm -f "$scan_log"
echo "the demo's add-on scenery (demo/sim/addon_scenery.txt):"
find "$root/demo/sim" "$root/demo/drive_c" -iname '*.bgl' -printf '  %P (%s bytes)\n'

echo "Vantrell_P3D runs in $program_folder; its log is $program_folder/Log.txt"
echo "its options: $appdata/Vantrell_P3D/parameters.xml"
echo "Close its window (or press Ctrl-C here) to end the demo."
(cd "$program_folder" && VNTR_APPDATA="$appdata" VNTR_DOWNLOAD_BASE="http://127.0.0.1:$update_port/downloads/" \
  exec setsid "$build/src/Vantrell_P3D") &
program_pid=$!

# The scan's report and the airport files it linked or generated, once written.
(
  for _ in $(seq 1 600); do [ -s "$scan_log" ] && break; kill -0 "$program_pid" 2>/dev/null || exit 0; sleep 0.2; done
  [ -s "$scan_log" ] || exit 0
  echo "== add-on airport scan: $scan_log =="
  sed 's/^/  /' "$scan_log"
  echo "== airport files from the scan (demo/airports) =="
  for folder in my_ORBX my_thirdparty; do
    find "$program_folder/airports/$folder" -maxdepth 1 -type f \( -name '*.xml' -o -name '*.txt' \) 2>/dev/null |
      sort | while read -r file; do
        case "$file" in
          *.txt) echo "  airports/$folder/$(basename "$file") -> $(head -n 1 "$file" | tr -d '\r')" ;;
          *) echo "  airports/$folder/$(basename "$file"): $(grep -c '<parkpos' "$file") stands" ;;
        esac
      done
  done
) &
pids+=($!)

# The static parked aircraft the program put on EDDF's free stands, from the
# stand-in's state a minute into the run, each with the stand it stands on.
statics_file="$run_folder/static-aircraft.json"
rm -f "$statics_file"
(
  for _ in $(seq 1 1500); do
    kill -0 "$program_pid" 2>/dev/null || exit 0
    if grep -q '"objects"' "$run_folder/simulator.txt" 2>/dev/null &&
      python3 "$root/scripts/static_aircraft.py" "$run_folder/simulator.txt" \
        "$root/demo/update-server/P3D/archive/stock/EDDF.xml" "$statics_file" >"$run_folder/static-aircraft.txt"; then
      echo "== static parked aircraft: $statics_file =="
      sed 's/^/  /' "$run_folder/static-aircraft.txt"
      exit 0
    fi
    sleep 0.2
  done
) &
pids+=($!)

# A picture of the window with its options band, once RealTraffic is connected.
picture="$run_folder/window.png"
rm -f "$picture"
(
  for _ in $(seq 1 600); do
    window=$(xdotool search --name '^Vantrell_P3D$' 2>/dev/null | head -1 || true)
    if [ -n "$window" ] && grep -q "RealTraffic connected" "$program_folder/Log.txt" 2>/dev/null; then
      if xwd -silent -id "$window" | convert xwd:- png:"$picture" 2>/dev/null; then
        echo "picture of the window: $picture"
      fi
      exit 0
    fi
    sleep 0.2
  done
) &
pids+=($!)
status=0
wait "$program_pid" || status=$?
echo "Vantrell_P3D ended with exit code $status"
# What Log.txt tells of the liveries: the scan of the demo's AI packages, the
# tables built from it, each live aircraft's match ("=step= title") and, at
# the close, the matching summary.
echo "== liveries: scan, tables and matches ($program_folder/Log.txt) =="
grep -a -E "liveries scan|liverie.? found in|in total[[:space:]]*$|liveries in |registration codes|pax aircraft models|similar model definitions|generic livery|^Category |temporary switched off|^  [A-Z0-9]{2,4}(,|[[:space:]]*$)|^ +.* =[1-6s]= |livery matching summary|^Matches at step|^  [1-6]: [0-9]+|Could not be created|^No match found|see output|^[*]{100}" \
  "$program_folder/Log.txt" | tr -d '\r' | sed 's/^/  /' || true
exit "$status"
