#!/usr/bin/env python3
"""Writes the demo recording: five minutes of traffic around Frankfurt (EDDF).

A departure from a stand to runway 18 and its take-off, an arrival on 25C with
its roll-out and taxi-in, an overflight, an aircraft taxiing in, a ghost copy
("_" callsign), a helicopter, an airport vehicle (" VEH"), bad lines and
weather. Usage: make_demo_recording.py > demo/traffic/eddf_demo.rec
"""

import math
import os
import re

# The field positions of a traffic line, as the program names them.
_FORMAT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "foundation", "feed_format.h")
with open(_FORMAT, encoding="utf-8") as _header:
    _text = _header.read()
FIELD = {name: int(pos) for name, pos in re.findall(r"TRAFFIC_FIELD\((k\w+), (\d+),", _text)}
FIELD_COUNT = int(re.search(r"kFieldCount = (\d+);", _text).group(1))

BASE = 1766340000.0  # time stamp of the recording's start
ELEV = 364.0         # EDDF, feet


def line(t, hexid, lat, lon, alt, vs, track, gs, cs, typ, reg, dep, dest, tas, roll=0, head=None,
         source="A", msg="adsb_icao", emitter="A3"):
    f = ["x"] * FIELD_COUNT
    f[FIELD["kRecordKind"]] = "RT"
    f[FIELD["kHexId"]] = str(hexid)
    f[FIELD["kLatitude"]] = f"{lat:.5f}"
    f[FIELD["kLongitude"]] = f"{lon:.5f}"
    f[FIELD["kAltitude"]] = f"{alt:.0f}"
    f[FIELD["kVerticalSpeed"]] = f"{vs:.0f}"
    f[FIELD["kTrack"]] = f"{track:.1f}"
    f[FIELD["kGroundSpeed"]] = f"{gs:.0f}"
    f[FIELD["kCallsign"]] = cs
    f[FIELD["kType"]] = typ
    f[FIELD["kRegistration"]] = reg
    f[FIELD["kDeparture"]] = dep
    f[FIELD["kDestination"]] = dest
    f[FIELD["kTimestamp"]] = f"{BASE + t:.2f}"
    f[FIELD["kSource"]] = source
    f[FIELD["kMessageType"]] = msg
    f[FIELD["kTrueAirspeed"]] = f"{tas:.0f}"
    f[FIELD["kRoll"]] = f"{roll:.1f}"
    f[FIELD["kTrueHeading"]] = f"{(track if head is None else head):.1f}"
    f[FIELD["kEmitterCategory"]] = emitter
    return ",".join(f)


def lerp(a, b, x):
    return a + (b - a) * x


def bearing(lat1, lon1, lat2, lon2):
    y = math.sin(math.radians(lon2 - lon1)) * math.cos(math.radians(lat2))
    x = (math.cos(math.radians(lat1)) * math.sin(math.radians(lat2)) -
         math.sin(math.radians(lat1)) * math.cos(math.radians(lat2)) * math.cos(math.radians(lon2 - lon1)))
    return (math.degrees(math.atan2(y, x)) + 360) % 360


def leg(points, t0, t1, step):
    """Positions along straight legs between (lat, lon) points, every `step` seconds."""
    out = []
    t = t0
    while t <= t1:
        x = (t - t0) / (t1 - t0) if t1 > t0 else 0
        segs = len(points) - 1
        k = min(int(x * segs), segs - 1)
        xs = x * segs - k
        (la, lo), (lb, lob) = points[k], points[k + 1]
        out.append((t, lerp(la, lb, xs), lerp(lo, lob, xs), bearing(la, lo, lb, lob)))
        t += step
    return out


entries = []


def add(t, kind, payload):
    entries.append((t, kind, payload))


# Departure DLH400, a 747-8 from a stand to runway 18, then its take-off.
stand = (50.04700, 8.56500)
for t in range(0, 60, 6):
    add(t, "T", line(t, 3951910, *stand, 0, 0, 0, 0, "DLH400", "B748", "D-ABYA", "FRA", "JFK", -1, head=250))
for t, la, lo, trk in leg([stand, (50.04420, 8.55200), (50.03800, 8.52600)], 60, 170, 5):
    add(t, "T", line(t, 3951910, la, lo, 0, 0, trk, 15, "DLH400", "B748", "D-ABYA", "FRA", "JFK", -1))
for i, t in enumerate(range(175, 215, 4)):
    la = 50.03700 - 0.0022 * i * i / 3
    add(t, "T", line(t, 3951910, la, 8.52600, 0 if i < 7 else ELEV + 150 * (i - 6), 0 if i < 7 else 2000,
                     180, 30 + 16 * i, "DLH400", "B748", "D-ABYA", "FRA", "JFK", -1))
for t, la, lo, trk in leg([(49.99000, 8.52600), (49.90000, 8.52000)], 215, 300, 5):
    alt = ELEV + 900 + (t - 215) * 30
    add(t, "T", line(t, 3951910, la, lo, alt, 1800, trk, 180, "DLH400", "B748", "D-ABYA", "FRA", "JFK", 190))

# Its ghost: the same aircraft reported again under a provisional callsign.
for t in range(2, 60, 6):
    add(t, "T", line(t, 3951999, *stand, 0, 0, 0, 0, "DLH400_", "B748", "D-ABYA", "null", "null", -1, head=250))

# Arrival CFG5TW on 25C: approach, touchdown, roll-out and taxi to the apron.
for t, la, lo, trk in leg([(50.09500, 8.84000), (50.04580, 8.58690)], 0, 240, 5):
    x = t / 240
    alt = lerp(4200, 420, x)
    add(t, "T", line(t, 4593441, la, lo, alt, -750, trk, lerp(190, 140, x), "CFG5TW", "A320", "D-AICA", "PMI", "FRA",
                     lerp(200, 145, x), roll=0))
for i, t in enumerate(range(244, 272, 4)):
    la = lerp(50.04550, 50.04000, i / 6)
    lo = lerp(8.58000, 8.54500, i / 6)
    add(t, "T", line(t, 4593441, la, lo, 0, 0, 249, max(140 - 18 * i, 25), "CFG5TW", "A320", "D-AICA", "PMI", "FRA", -1))
for t, la, lo, trk in leg([(50.04000, 8.54500), (50.04600, 8.55500), (50.04880, 8.56800)], 275, 300, 5):
    add(t, "T", line(t, 4593441, la, lo, 0, 0, trk, 14, "CFG5TW", "A320", "D-AICA", "PMI", "FRA", -1))

# Overflight BAW907 in cruise, ten miles north.
for t, la, lo, trk in leg([(50.20000, 8.10000), (50.20000, 9.10000)], 0, 300, 5):
    add(t, "T", line(t, 4007012, la, lo, 25000, 0, trk, 420, "BAW907", "A320", "G-EUUA", "LHR", "MUC", 440))

# DLH9AB taxiing in from the western runway to its stand.
for t, la, lo, trk in leg([(50.03500, 8.53000), (50.04200, 8.55200), (50.04900, 8.57500)], 0, 200, 5):
    add(t, "T", line(t, 3951417, la, lo, 0, 0, trk, 16, "DLH9AB", "A321", "D-AISB", "LIS", "FRA", -1))

# A police helicopter crossing low.
for t, la, lo, trk in leg([(50.00000, 8.45000), (50.08000, 8.70000)], 30, 200, 5):
    add(t, "T", line(t, 3962001, la, lo, 1400, 0, trk, 90, "CHX29", "EC35", "D-HXBA", "null", "null", 95,
                     emitter="A7"))

# An airport vehicle: ignored by the program.
for t, la, lo, trk in leg([(50.04500, 8.56000), (50.04800, 8.58000)], 10, 120, 10):
    add(t, "T", line(t, 3962100, la, lo, 0, 0, trk, 20, "OPS VEH2", "GRND", "null", "null", "null", -1,
                     emitter="C1"))

# Bad lines the program must survive.
add(20.5, "T", "RT,garbage,line")
add(21.5, "T", line(21.5, 3951911, 0.0001, 0.0001, 0, 0, 0, 0, "NULL1", "A320", "D-AXXX", "FRA", "MUC", -1))
add(22.5, "T", line(22.5, 3951912, 50.05, 8.58, 0, 0, 0, 0, "NANALT", "A320", "D-AXXY", "FRA", "MUC", -1)
    .replace(",0,0,x,0.0,0,NANALT", ",nan,0,x,0.0,0,NANALT"))
add(23.5, "T", line(23.5, 3951913, 50.05, 8.58, 0, 0, 0, 5, "TOW 77", "A320", "D-AXXZ", "FRA", "MUC", -1))
add(24.5, "T", "\\x01\\x02\\x7f binary noise \\xff\\xfe")
add(25.5, "T", "")

# Weather every 15 seconds, with a string value and a broken datagram.
for t in range(0, 300, 15):
    qnh = "1013.2" if t < 150 else "1012.6"
    add(t + 0.5, "W", '{"ICAO":"EDDF","QNH":%s,"wind_dir":250,"wind_speed":8}' % qnh)
add(152.0, "W", '{"ICAO":"EDDF","QNH":"1012"}')
add(153.0, "W", '{"ICAO":"EDDF","QNH":10')

entries.sort(key=lambda e: e[0])
print("# Demo traffic around Frankfurt (EDDF), five minutes; made by tools/traffic-feed/make_demo_recording.py")
print("# <seconds> T <traffic line> | <seconds> W <weather JSON>")
for t, kind, payload in entries:
    print(f"{t:.1f} {kind} {payload}")
