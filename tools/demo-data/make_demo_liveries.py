#!/usr/bin/env python3
"""Writes the demo simulator's second AI add-on package, "Vantrell AI Extras".

Its aircraft configuration files come in the encodings the simulator's files
come in (UTF-16 with byte order mark, UTF-8 with byte order mark, 8-bit) and
carry the faults a real livery collection has: a section whose texture folder
is missing, an airline code that is no ICAO code, a file whose sections are
not numbered 0, 1, 2, ... and a file without any section. The liveries fit the
demo recording's aircraft: a livery bound to a registration (DLH A321 D-AISB),
an airline's similar type (DLH 747-400 for its 747-8) and a generic ("ZZZ")
A320 for an airline without liveries of its own.

Usage: make_demo_liveries.py [demo/sim/Addons]
"""

import os
import sys

PACKAGE = "Vantrell AI Extras"


def write(path, text, encoding):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = text.replace("\n", "\r\n")
    with open(path, "wb") as out:
        if encoding == "utf16":
            out.write(b"\xff\xfe" + data.encode("utf-16-le"))
        elif encoding == "utf8bom":
            out.write(b"\xef\xbb\xbf" + data.encode("utf-8"))
        else:
            out.write(data.encode("cp1252"))


def section(number, title, sim, texture, extra):
    lines = [f"[fltsim.{number}]", f"title={title}", f"sim={sim}", "model=", f"texture={texture}"]
    lines += extra
    lines += ["ui_manufacturer=Vantrell Demo", "description=Demo livery made for the Vantrell stand-in simulator", ""]
    return "\n".join(lines) + "\n"


def aircraft(folder, sim, model, sections, encoding, textures=None, numbers=None):
    """One aircraft folder: the cfg file, its air file, model and texture folders."""
    text = ""
    for index, (title, texture, extra) in enumerate(sections):
        text += section(numbers[index] if numbers else index, title, sim, texture, extra)
    text += f"[General]\natc_type=VANTRELL DEMO\natc_model={model}\neditable=0\ncategory=airplane\n"
    write(os.path.join(folder, "aircraft.cfg"), text, encoding)
    write(os.path.join(folder, sim + ".air"), "demo air file\n", "ansi")
    write(os.path.join(folder, "model", "model.cfg"), "[models]\nnormal=demo.mdl\n", "ansi")
    for texture in textures if textures is not None else [t for _, t, _ in sections]:
        write(os.path.join(folder, "texture." + texture, "texture.cfg"), "[fltsim]\nfallback.1=..\\texture\n", "ansi")


def main():
    addons = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "demo", "sim",
                                                                 "Addons")
    package = os.path.join(addons, PACKAGE)
    write(os.path.join(package, "add-on.xml"),
          '<?xml version="1.0" encoding="UTF-8"?>\n'
          '<SimBase.Document Type="AddOnXml" version="4,0" id="add-on">\n'
          f"  <AddOn.Name>{PACKAGE}</AddOn.Name>\n"
          "  <AddOn.Component>\n"
          "    <Category>SimObjects</Category>\n"
          "    <Path>SimObjects\\Airplanes</Path>\n"
          "  </AddOn.Component>\n"
          "</SimBase.Document>\n", "utf8bom")
    planes = os.path.join(package, "SimObjects", "Airplanes")
    # UTF-16: the registration-bound A321 and a second one without registration.
    aircraft(os.path.join(planes, "Vantrell_A321"), "VT_A321", "A321", [
        ("Vantrell Demo A321-200 DLH D-AISB", "DAISB", ["atc_id=D-AISB", "atc_parking_codes=DLH"]),
        ("Vantrell Demo A321-200 DLH", "DLH", ["atc_parking_codes=DLH"]),
        ("Vantrell Demo A321-200 BAW", "BAW", ["atc_parking_codes=BAW"]),
    ], "utf16")
    # UTF-8: the airline's similar type, a section with a missing texture
    # folder and one with an airline code that is no ICAO code.
    aircraft(os.path.join(planes, "Vantrell_B744"), "VT_B744", "B744", [
        ("Vantrell Demo 747-400 DLH D-ABVA", "DABVA", ["atc_id=D-ABVA", "atc_parking_codes=DLH"]),
        ("Vantrell Demo 747-400 BAW G-CIVA", "GCIVA", ["atc_id=G-CIVA", "atc_parking_codes=BAW"]),
        ("Vantrell Demo 747-400 KLM no texture", "PHBFA", ["atc_id=PH-BFA", "atc_parking_codes=KLM"]),
        ("Vantrell Demo 747-400 QQ1 unknown airline", "QQ1", ["atc_parking_codes=QQ1"]),
    ], "utf8bom", textures=["DABVA", "GCIVA", "QQ1"])
    # 8-bit: the generic A320 (fits any airline of its type).
    aircraft(os.path.join(planes, "Vantrell_A320_Generic"), "VT_A320G", "A320", [
        ("Vantrell Demo A320-200 House colours", "HOUSE", ["atc_parking_codes=ZZZ", "atc_id=D-AVTA"]),
        ("Vantrell Demo A320-200 Silver colours", "SILVER", ["atc_parking_codes=ZZZ"]),
    ], "ansi")
    # Numbered 0, 2: the whole file is refused.
    aircraft(os.path.join(planes, "Vantrell_E190_Broken"), "VT_E190", "E190", [
        ("Vantrell Demo E190 KLM", "KLM", ["atc_parking_codes=KLM"]),
        ("Vantrell Demo E190 AFR", "AFR", ["atc_parking_codes=AFR"]),
    ], "ansi", numbers=[0, 2])
    # No [fltsim.N] section at all.
    write(os.path.join(planes, "Vantrell_Empty", "aircraft.cfg"), "[General]\natc_model=A320\n", "ansi")


if __name__ == "__main__":
    main()
