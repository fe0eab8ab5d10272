#!/usr/bin/env python3
"""Lists the static parked aircraft of the simulator stand-in's state.

The stand-in writes its state (every object as JSON) into its output when the
demo scenario says "state"; the static parked aircraft are the program's AI
aircraft whose tail number ends in "*". Each is matched to the stand of the
airport file it stands on.

Usage: static_aircraft.py SIMULATOR_OUTPUT AIRPORT_FILE OUT_JSON
Exit code 1 while the output holds no complete state yet.
"""

import json
import math
import sys
import xml.etree.ElementTree as ET


def read_state(text):
    decoder = json.JSONDecoder()
    for start in (i for i, line in enumerate(text.splitlines(keepends=True)) if line.startswith("{")):
        offset = sum(len(line) for line in text.splitlines(keepends=True)[:start])
        try:
            state, _ = decoder.raw_decode(text[offset:])
        except json.JSONDecodeError:
            continue
        if isinstance(state, dict) and "objects" in state:
            return state
    return None


def read_stands(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # An airport file has three top-level elements and no root.
    root = ET.fromstring("<file>" + text.split("?>", 1)[-1] + "</file>")
    return [(p.get("id"), float(p.get("latitude")), float(p.get("longitude")), float(p.get("heading")))
            for p in root.iter("parkpos")]


def nearest_stand(stands, lat, lon):
    def metres(s):
        dlat = (s[1] - lat) * 111195.0
        dlon = (s[2] - lon) * 111195.0 * math.cos(math.radians(lat))
        return math.hypot(dlat, dlon)
    best = min(stands, key=metres, default=None)
    return best if best is not None and metres(best) < 1.0 else None


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        state = read_state(f.read())
    if state is None:
        return 1
    stands = read_stands(sys.argv[2])
    statics = []
    for o in state["objects"]:
        if not o.get("createdByClient") or not o.get("tailNumber", "").endswith("*"):
            continue
        stand = nearest_stand(stands, o["lat"], o["lon"])
        statics.append({"stand": stand[0] if stand else None, "standHeadingDeg": stand[3] if stand else None,
                        "tailNumber": o["tailNumber"], "title": o["title"], "lat": o["lat"], "lon": o["lon"],
                        "headingDeg": round(o["headingDeg"], 1), "onGround": o["onGround"]})
    statics.sort(key=lambda s: s["stand"] or "")
    with open(sys.argv[3], "w", encoding="utf-8") as f:
        json.dump({"zulu": state.get("zulu"), "staticAircraft": statics}, f, indent=2)
    print(f"{len(statics)} static parked aircraft in the simulator stand-in at {state.get('zulu')}:")
    for s in statics:
        print(f"  {s['stand'] or '?':4} {s['tailNumber']:10} {s['title']}, heading {s['headingDeg']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
