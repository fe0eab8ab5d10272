#!/usr/bin/env python3
"""Writes the demo recording: five minutes of traffic around Frankfurt (EDDF).

Every aircraft moves as its reported speeds say: each report lies where the
speeds before it have brought it. A departure from a stand to runway 18 and
its take-off, an arrival on 25C with its roll-out and taxi-in, an overflight,
an aircraft taxiing in, a ghost copy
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


EARTH_RADIUS_NM = 3437.7468


def lerp(a, b, x):
    return a + (b - a) * x


def bearing(lat1, lon1, lat2, lon2):
    y = math.sin(math.radians(lon2 - lon1)) * math.cos(math.radians(lat2))
    x = (math.cos(math.radians(lat1)) * math.sin(math.radians(lat2)) -
         math.sin(math.radians(lat1)) * math.cos(math.radians(lat2)) * math.cos(math.radians(lon2 - lon1)))
    return (math.degrees(math.atan2(y, x)) + 360) % 360


def distance_nm(lat1, lon1, lat2, lon2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    h = (math.sin((p2 - p1) / 2) ** 2 +
         math.cos(p1) * math.cos(p2) * math.sin(math.radians(lon2 - lon1) / 2) ** 2)
    return 2 * EARTH_RADIUS_NM * math.asin(math.sqrt(h))


def destination(lat, lon, track, nm):
    """The point `nm` nautical miles from (lat, lon) along the track (degrees)."""
    d = nm / EARTH_RADIUS_NM
    b = math.radians(track)
    p1, l1 = math.radians(lat), math.radians(lon)
    p2 = math.asin(math.sin(p1) * math.cos(d) + math.cos(p1) * math.sin(d) * math.cos(b))
    l2 = l1 + math.atan2(math.sin(b) * math.sin(d) * math.cos(p1), math.cos(d) - math.sin(p1) * math.sin(p2))
    return math.degrees(p2), math.degrees(l2)


def along(points, nm):
    """The position and track `nm` nautical miles along a route of (lat, lon)
    points; the route's end (with its last track) beyond its length."""
    for (la, lo), (lb, lob) in zip(points, points[1:]):
        leg = distance_nm(la, lo, lb, lob)
        track = bearing(la, lo, lb, lob)
        if nm <= leg:
            return destination(la, lo, track, nm) + (track,)
        nm -= leg
    return (lb, lob, track)


def route_length(points):
    return sum(distance_nm(*a, *b) for a, b in zip(points, points[1:]))


def fly(t0, t1, step, start_nm, speed):
    """Reports every `step` seconds from t0 to t1 of an aircraft whose speed
    (knots) is speed(seconds since t0): (t, gs, nm flown). Each report lies
    where its speed and the speeds before it have brought the aircraft."""
    out = []
    nm = start_nm
    t = t0
    while t <= t1 + 1e-9:
        gs = speed(t - t0)
        out.append((t, gs, nm))
        nm += (gs + speed(t - t0 + step)) / 2 * step / 3600
        t += step
    return out


entries = []


def add(t, kind, payload):
    entries.append((t, kind, payload))


# Departure DLH400, a 747-8 from a stand to runway 18, then its take-off: the
# taxi at 18 kt, the roll from 20 kt gaining 3.5 kt a second, airborne at
# 160 kt, a climb at 2000 ft/min.
stand = (50.04000, 8.53600)
for t in range(0, 31, 6):
    add(t, "T", line(t, 3951910, *stand, 0, 0, 0, 0, "DLH400", "B748", "D-ABYA", "FRA", "JFK", -1, head=250))
taxi = [stand, (50.03950, 8.53000), (50.03800, 8.52620)]
taxi_end = 36 + route_length(taxi) / 18 * 3600
for t, gs, nm in fly(36, taxi_end, 5, 0.0, lambda s: 18):
    la, lo, trk = along(taxi, nm)
    add(t, "T", line(t, 3951910, la, lo, 0, 0, trk, gs, "DLH400", "B748", "D-ABYA", "FRA", "JFK", -1))
runway = [taxi[-1], destination(*taxi[-1], 180, 20.0)]
roll_start = math.ceil(taxi_end) + 4
lift_off = (160 - 20) / 3.5


def departure_speed(s):
    return 20 + 3.5 * s if s < lift_off else min(180.0, 160 + (s - lift_off))


for t, gs, nm in fly(roll_start, 300, 4, 0.0, departure_speed):
    la, lo, trk = along(runway, nm)
    airborne = t - roll_start >= lift_off
    alt = ELEV + 50 + 2000 * (t - roll_start - lift_off) / 60 if airborne else 0
    add(t, "T", line(t, 3951910, la, lo, alt, 2000 if airborne else 0, 180, gs, "DLH400", "B748", "D-ABYA", "FRA",
                     "JFK", gs + 10 if airborne else -1))

# Its ghost: the same aircraft reported again under a provisional callsign.
for t in range(2, 33, 6):
    add(t, "T", line(t, 3951999, *stand, 0, 0, 0, 0, "DLH400_", "B748", "D-ABYA", "null", "null", -1, head=250))

# Arrival CFG5TW on 25C: a 3-degree approach from 5 nm at 160 kt slowing to
# 140, touchdown two minutes into the recording, the roll-out slowing 3.5 kt a
# second, and the taxi to the apron at 15 kt.
threshold = (50.04580, 8.58690)
touchdown = destination(*threshold, 249, 0.2)
final = [destination(*touchdown, 69, 5.0), touchdown]
approach_speed = lambda s: lerp(160, 140, min(s / 120, 1))
for t, gs, nm in fly(0, 115, 5, 0.0, approach_speed):
    la, lo, trk = along(final, nm)
    to_go = max(route_length(final) - nm, 0.0)
    add(t, "T", line(t, 4593441, la, lo, ELEV + 318 * to_go, -318 * gs / 60, trk, gs, "CFG5TW", "A320", "D-AICA",
                     "PMI", "FRA", gs + 5, roll=0))
rollout = [touchdown, destination(*touchdown, 249, 3.0)]
rollout_speed = lambda s: max(140 - 3.5 * s, 25)
rolled = 0.0
for t, gs, nm in fly(120, 152, 4, 0.0, rollout_speed):
    la, lo, trk = along(rollout, nm)
    rolled = nm
    add(t, "T", line(t, 4593441, la, lo, 0, 0, trk, gs, "CFG5TW", "A320", "D-AICA", "PMI", "FRA", -1))
exit_point = along(rollout, rolled + 25 * 4 / 3600)[:2]
apron = [exit_point, destination(*exit_point, 340, 0.08), destination(*destination(*exit_point, 340, 0.08), 290, 0.1)]
for t, gs, nm in fly(157, 195, 5, 0.0, lambda s: 15):
    la, lo, trk = along(apron, nm)
    add(t, "T", line(t, 4593441, la, lo, 0, 0, trk, gs, "CFG5TW", "A320", "D-AICA", "PMI", "FRA", -1))

# Overflight BAW907 in cruise, ten miles north.
for t, gs, nm in fly(0, 300, 5, 0.0, lambda s: 420):
    la, lo, trk = destination(50.20000, 8.10000, 90, nm) + (90.0,)
    add(t, "T", line(t, 4007012, la, lo, 25000, 0, trk, gs, "BAW907", "A320", "G-EUUA", "LHR", "MUC", 440))

# DLH9AB taxiing in from the western runway to its stand at 16 kt.
stand_route = [(50.03500, 8.53000), (50.03850, 8.54100), (50.04200, 8.55200)]
for t, gs, nm in fly(0, 210, 5, 0.0, lambda s: 16):
    la, lo, trk = along(stand_route, nm)
    add(t, "T", line(t, 3951417, la, lo, 0, 0, trk, gs, "DLH9AB", "A321", "D-AISB", "LIS", "FRA", -1))

# A police helicopter crossing low.
for t, gs, nm in fly(30, 200, 5, 0.0, lambda s: 90):
    la, lo = destination(50.00000, 8.45000, 64, nm)
    add(t, "T", line(t, 3962001, la, lo, 1400, 0, 64, gs, "CHX29", "EC35", "D-HXBA", "null", "null", 95,
                     emitter="A7"))

# An airport vehicle: ignored by the program.
vehicle = [(50.04500, 8.56000), (50.04800, 8.58000)]
for t, gs, nm in fly(10, 120, 10, 0.0, lambda s: 20):
    la, lo, trk = along(vehicle, nm)
    add(t, "T", line(t, 3962100, la, lo, 0, 0, trk, gs, "OPS VEH2", "GRND", "null", "null", "null", -1,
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
