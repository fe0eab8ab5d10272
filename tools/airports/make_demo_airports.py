#!/usr/bin/env python3
"""Writes the demo's airport data from the tables below.

demo/input/airports_p3d.xml: the world airport list of the demo, Frankfurt
(EDDF), its neighbours and a few more airports of Europe.
demo/update-server/P3D/archive/stock/EDDF.xml: the archived airport file of
EDDF on the demo's update server, with stands at the parking spots of the demo
traffic recording and the uses learned there over a week.

Usage: tools/airports/make_demo_airports.py [repository root]
"""

import os
import sys
from xml.sax.saxutils import quoteattr

# code, iata, lat, lon, elevation [ft]
AIRPORTS = [
    ("EDDF", "FRA", 50.033333, 8.570556, 364),
    ("EDFE", "", 49.961111, 8.643611, 384),
    ("EDFZ", "", 49.968889, 8.147500, 525),
    ("EDFM", "MHG", 49.473056, 8.514167, 308),
    ("EDFH", "HHN", 49.948611, 7.263889, 1649),
    ("EDDS", "STR", 48.689878, 9.221964, 1276),
    ("EDDM", "MUC", 48.353783, 11.786086, 1487),
    ("EDDN", "NUE", 49.498700, 11.066897, 1046),
    ("EDDK", "CGN", 50.865917, 7.142744, 302),
    ("EDDL", "DUS", 51.289453, 6.766775, 147),
    ("EDDG", "FMO", 52.134642, 7.684831, 160),
    ("EDDH", "HAM", 53.630389, 9.988228, 53),
    ("EDDW", "BRE", 53.047500, 8.786667, 14),
    ("EDDV", "HAJ", 52.461056, 9.685078, 183),
    ("EDDB", "BER", 52.366667, 13.503333, 157),
    ("EDDP", "LEJ", 51.432447, 12.241633, 465),
    ("EDDC", "DRS", 51.132767, 13.767161, 755),
    ("EDDE", "ERF", 50.979811, 10.958106, 1036),
    ("EDDR", "SCN", 49.214553, 7.109508, 1058),
    ("EDSB", "FKB", 48.779444, 8.080500, 408),
    ("EDNY", "FDH", 47.671317, 9.511486, 1367),
    ("EDLW", "DTM", 51.518314, 7.612242, 425),
    ("EDLP", "PAD", 51.614089, 8.616317, 699),
    ("ELLX", "LUX", 49.626575, 6.211517, 1234),
    ("EBBR", "BRU", 50.901389, 4.484444, 184),
    ("EHAM", "AMS", 52.308056, 4.764167, -11),
    ("LFPG", "CDG", 49.009722, 2.547778, 392),
    ("LFSB", "BSL", 47.589583, 7.529914, 885),
    ("LSZH", "ZRH", 47.464722, 8.549167, 1416),
    ("LOWW", "VIE", 48.110278, 16.569722, 600),
    ("LOWI", "INN", 47.260278, 11.343889, 1907),
    ("EGLL", "LHR", 51.477500, -0.461389, 83),
    ("LEPA", "PMI", 39.551667, 2.738889, 27),
    ("KJFK", "JFK", 40.639722, -73.778889, 13),
]

# The stand rows of the demo apron: name prefix, first number, first stand
# (lat, lon), step between stands (lat, lon), count, radius [m], heading
# [deg], cargo, ramp.
ROWS = [
    ("A", 10, (50.04930, 8.57650), (-0.00005, -0.00070), 14, 36.0, 250.0, False, False),
    ("B", 20, (50.04700, 8.56500), (0.00035, 0.00015), 8, 40.0, 250.0, False, False),
    ("F", 30, (50.04100, 8.57900), (-0.00020, -0.00055), 8, 42.0, 340.0, True, False),
    ("G", 40, (50.03550, 8.55050), (0.00022, 0.00030), 8, 12.0, 160.0, False, True),
]
HELIPADS = [("H1", 50.03880, 8.56200, 10.0, 90.0)]

# Learned uses: stand, airline, type, registration, callsign(s), days, first
# and last half hour, soft. The first three stand at the recording's parking
# spots (DLH400 leaves B20, CFG5TW and DLH9AB arrive at A22 and A12).
USES = [
    ("B20", "DLH", "B748", "D-ABYA", "DLH401:DLH400", range(1, 8), 10, 40, False),
    ("A22", "CFG", "A320", "D-AICA", "CFG5TW:CFG5TX", range(1, 8), 34, 40, False),
    ("A12", "DLH", "A321", "D-AISB", "DLH9AB", [1, 3, 5, 7], 14, 46, False),
    ("A11", "DLH", "A320", "D-AIZA", "DLH100:DLH101", range(1, 6), 12, 20, False),
    ("A13", "DLH", "A20N", "D-AINA", "DLH110:DLH111", range(1, 8), 26, 33, False),
    ("A14", "EWG", "A319", "D-AGWA", "EWG9K:EWG9L", [2, 4, 6], 18, 24, False),
    ("A15", "BAW", "A320", "G-EUUA", "BAW906:BAW907", range(1, 8), 20, 25, False),
    ("A16", "UAE", "A388", "A6-EDA", "UAE45:UAE46", range(1, 8), 28, 34, False),
    ("B21", "DLH", "B748", "D-ABYB", "DLH410:DLH411", range(1, 8), 22, 44, False),
    ("B22", "UAL", "B77W", "N2331U", "UAL933:UAL932", range(1, 8), 14, 26, False),
    ("B23", "AFR", "A320", "F-HEPA", "AFR1418", [1, 2, 3], 30, 32, True),
    ("F30", "GEC", "B77L", "D-AALA", "GEC8170", [1, 3, 5], 2, 20, False),
    ("F31", "BOX", "B77L", "D-AALB", "BOX401", [2, 4], 40, 47, False),
    ("F32", "FDX", "B763", "N120FE", "FDX22", range(1, 6), 4, 12, True),
    ("G40", "PVT", "C172", "D-EVTA", "DEVTA", [6, 7], 16, 30, False),
    ("G41", "PVT", "C68A", "N680VT", "N680VT", [1, 5], 20, 36, False),
]


def stands():
    out = []
    for prefix, first, (lat, lon), (dlat, dlon), count, radius, heading, cargo, ramp in ROWS:
        for i in range(count):
            out.append(dict(id=f"{prefix}{first + i}", lat=lat + i * dlat, lon=lon + i * dlon, heading=heading,
                            radius=radius, cargo=cargo, ramp=ramp, heli=False))
    for name, lat, lon, radius, heading in HELIPADS:
        out.append(dict(id=name, lat=lat, lon=lon, heading=heading, radius=radius, cargo=False, ramp=False,
                        heli=True))
    return out


def airport_file():
    lines = ['<?xml version="1.0"?>', "<meta>"]
    for key, value in (("author", "Vantrell_P3D"), ("version", "1.0.0"), ("date", "Dec 21, 2026"),
                       ("copyright", "demo data")):
        lines.append(f"\t<info name={quoteattr(key)} value={quoteattr(value)} />")
    lines.append("</meta>")
    lines.append("<parameters>")
    all_stands = stands()
    for key, value in (("airport_name", "Frankfurt am Main (demo)"), ("publisher", "stock"), ("altitude", "364"),
                       ("num_parkpos", str(len(all_stands))), ("Qf_real", "48"), ("Qf_soft", "12"),
                       ("RT_traffic_week", "3")):
        lines.append(f"\t<parameter name={quoteattr(key)} value={quoteattr(value)} />")
    lines.append("</parameters>")
    lines.append("<parkpositions>")
    uses = {}
    for stand, airl, typ, reg, cs, days, first, last, soft in USES:
        uses.setdefault(stand, []).append((airl, typ, reg, cs, days, first, last, soft))
    for s in all_stands:
        attrs = (f'id={quoteattr(s["id"])} latitude="{s["lat"]:.6f}" longitude="{s["lon"]:.6f}" '
                 f'heading="{s["heading"]:.1f}" radius="{s["radius"]:.1f}"')
        attrs += ' heli="true"' if s["heli"] else f' cargo="{str(s["cargo"]).lower()}"'
        attrs += f' ramp="{str(s["ramp"]).lower()}"'
        stand_uses = uses.get(s["id"], [])
        if not stand_uses:
            lines.append(f"\t<parkpos {attrs} />")
            continue
        lines.append(f"\t<parkpos {attrs}>")
        for airl, typ, reg, cs, days, first, last, soft in stand_uses:
            hh = ",".join(str(n) for n in range(first, last + 1))
            for day in days:
                soft_attr = ' soft="true"' if soft else ""
                lines.append(f'\t\t<opt reg={quoteattr(reg)} airl={quoteattr(airl)} type={quoteattr(typ)}{soft_attr} '
                             f'day="{day}" hh="{hh}" cs={quoteattr(cs)} />')
        lines.append("\t</parkpos>")
    lines.append("</parkpositions>")
    return "\n".join(lines) + "\n"


def world_list():
    lines = ['<?xml version="1.0"?>', "<airports>"]
    for code, iata, lat, lon, alt in AIRPORTS:
        iata_attr = f" iata={quoteattr(iata)}" if iata else ""
        lines.append(f'\t<airport code={quoteattr(code)}{iata_attr} lat="{lat:.6f}" lon="{lon:.6f}" alt="{alt}" />')
    lines.append("</airports>")
    return "\n".join(lines) + "\n"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    world = os.path.join(root, "demo", "input", "airports_p3d.xml")
    archive = os.path.join(root, "demo", "update-server", "P3D", "archive", "stock", "EDDF.xml")
    os.makedirs(os.path.dirname(archive), exist_ok=True)
    with open(world, "w", encoding="utf-8") as f:
        f.write(world_list())
    with open(archive, "w", encoding="utf-8") as f:
        f.write(airport_file())


if __name__ == "__main__":
    main()
