#!/usr/bin/env python3
"""Writes colour/CieTables.cpp (declared in colour/CieTables.h) from the checked CIE CSV files.

The tables are compiled into the program as constant arrays, so no file is read at
run time and nothing depends on the order of static initialisation. Run it again
only when the source tables change:

    python3 scripts/generate-cie-tables.py [../shared/data/cie] [colour]

Derived tables:
- 5 nm rows of the 1 nm CIE tables (A, D50, D65) are taken as they stand;
- D55 and D75 at 5 nm follow the CIE daylight procedure from S0, S1, S2 with the
  coefficients M1, M2 rounded to three decimals, as the CIE computes its D tables;
- illuminant C is continued below 320 nm and above 780 nm by fixed values;
- the 5 nm observers of the measurement library are the 1 nm functions at 5 nm,
  rounded to four decimals;
- the "UV" and "LED_B3" sources are known only by a few points and are built by
  linear interpolation through them.
"""

import csv
import os
import sys
from decimal import Decimal, ROUND_HALF_UP

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "shared", "data", "cie")
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "colour")


def read(name):
    with open(os.path.join(SRC, name), newline="") as f:
        rows = list(csv.reader(f))
    header, body = rows[0], rows[1:]
    nm = [int(r[0]) for r in body]
    step = nm[1] - nm[0]
    assert all(b - a == step for a, b in zip(nm, nm[1:])), name
    cols = {h: [Decimal(r[i]) for r in body] for i, h in enumerate(header) if i > 0}
    return nm[0], step, cols


def every(values, start, step, new_start, new_end, new_step):
    out = []
    for w in range(new_start, new_end + 1, new_step):
        i, r = divmod(w - start, step)
        assert r == 0 and 0 <= i < len(values), (w, start, step)
        out.append(values[i])
    return out


def round_dec(value, places):
    return Decimal(value).quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)


def daylight(s0, s1, s2, temperature, round_m):
    t = float(temperature)
    if t < 7000:
        xd = 2967800 / t**2 - 4.607e9 / t**3 + 99.11 / t + 0.244063
    else:
        xd = 1901800 / t**2 - 2.0064e9 / t**3 + 247.48 / t + 0.23704
    yd = 2.87 * xd - 3 * xd * xd - 0.275
    m = 0.0241 + 0.2562 * xd - 0.7341 * yd
    m1 = (-1.3515 - 1.7703 * xd + 5.9114 * yd) / m
    m2 = (0.03 - 31.4424 * xd + 30.0717 * yd) / m
    if round_m:
        m1, m2 = round(m1, 3), round(m2, 3)
    return [Decimal(repr(float(a) + m1 * float(b) + m2 * float(c))) for a, b, c in zip(s0, s1, s2)]


def interpolate(points, start, end, step):
    out = []
    for w in range(start, end + 1, step):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            if x0 <= w <= x1:
                out.append(Decimal(repr(y0 + (y1 - y0) * (w - x0) / (x1 - x0))))
                break
        else:
            raise ValueError(w)
    return out


def fmt(v):
    v = Decimal(v)
    text = format(v.normalize(), "f") if v != 0 else "0"
    if "." not in text:
        text += ".0"
    return text + "f"


def array1(name, values, per_line=8):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ", ".join(fmt(v) for v in values[i:i + per_line]) + ",")
    return "const float %s[%d] = {\n%s\n};\n" % (name, len(values), "\n".join(lines))


def array3(name, cols):
    rows = list(zip(*cols))
    body = "\n".join("    {%s}," % ", ".join(fmt(v) for v in r) for r in rows)
    return "const float %s[%d][3] = {\n%s\n};\n" % (name, len(rows), body)


def array_n(name, columns):
    n = len(columns[0])
    body = []
    for col in columns:
        inner = []
        for i in range(0, n, 8):
            inner.append("        " + ", ".join(fmt(v) for v in col[i:i + 8]) + ",")
        body.append("    {\n%s\n    }," % "\n".join(inner))
    return "const float %s[%d][%d] = {\n%s\n};\n" % (name, len(columns), n, "\n".join(body))


def main():
    cmf2_start, _, cmf2 = read("cie1931_2deg_1nm.csv")
    cmf10_start, _, cmf10 = read("cie1964_10deg_1nm.csv")
    dev_start, _, dev = read("cie_standard_deviate_observer_5nm.csv")
    a_start, _, a = read("illuminant_A_1nm.csv")
    d50_start, _, d50 = read("illuminant_D50_1nm.csv")
    d65_start, _, d65 = read("illuminant_D65_1nm.csv")
    s_start, s_step, s = read("daylight_S0_S1_S2_5nm.csv")
    b_start, b_step, b = read("illuminant_B_5nm.csv")
    c_start, c_step, c = read("illuminant_C_5nm.csv")
    f_start, f_step, f = read("illuminants_F1_F12_5nm.csv")
    fl_start, fl_step, fl = read("illuminants_FL3_5nm.csv")
    hp_start, hp_step, hp = read("illuminants_HP_5nm.csv")
    assert (cmf2_start, cmf10_start, dev_start, a_start, d50_start, d65_start) == (360, 360, 380, 300, 300, 300)
    assert (s_start, s_step, b_start, b_step, c_start, c_step) == (300, 5, 320, 5, 300, 5)
    assert (f_start, f_step, fl_start, fl_step, hp_start, hp_step) == (380, 5, 380, 5, 380, 5)

    out = []
    # Observers at 1 nm, 360..830.
    out.append(array3("kCie1931Observer1nm", [cmf2["xbar"], cmf2["ybar"], cmf2["zbar"]]))
    out.append(array3("kCie1964Observer1nm", [cmf10["xbar"], cmf10["ybar"], cmf10["zbar"]]))
    out.append(array3("kCieDeviateObserver5nm", [dev["dxbar"], dev["dybar"], dev["dzbar"]]))
    # Observers at 5 nm, 360..780, four decimals.
    for name, cmf in (("kObserver2Degree5nm", cmf2), ("kObserver10Degree5nm", cmf10)):
        cols = [[round_dec(v, 4) for v in every(cmf[k], 360, 1, 360, 780, 5)] for k in ("xbar", "ybar", "zbar")]
        out.append(array3(name, cols))

    out.append(array1("kIlluminantA1nm", a["A"]))
    out.append(array1("kIlluminantD65_1nm", d65["D65"]))
    out.append(array1("kIlluminantA5nm", every(a["A"], 300, 1, 300, 830, 5)))
    out.append(array1("kIlluminantD50_5nm", every(d50["D50"], 300, 1, 300, 830, 5)))
    out.append(array1("kIlluminantD65_5nm", every(d65["D65"], 300, 1, 300, 830, 5)))
    d55 = daylight(s["S0"], s["S1"], s["S2"], 5500 * 1.4388 / 1.4380, True)
    d75 = daylight(s["S0"], s["S1"], s["S2"], 7500 * 1.4388 / 1.4380, True)
    out.append(array1("kIlluminantD55_5nm", [round_dec(v, 4) for v in d55]))
    out.append(array1("kIlluminantD75_5nm", [round_dec(v, 4) for v in every(d75, 300, 5, 320, 780, 5)]))
    out.append(array1("kIlluminantB5nm", b["B"]))
    c_ext = ([Decimal(x) for x in ("0.02", "1.03", "2.05", "4.91")]
             + every(c["C"], 300, 5, 320, 780, 5)
             + [Decimal(x) for x in ("78.91", "79.55", "76.48", "73.40", "68.66",
                                     "63.92", "67.35", "70.78", "72.61", "74.44")])
    assert len(c_ext) == 107
    out.append(array1("kIlluminantC5nm", c_ext))
    out.append(array1("kEqualEnergy5nm", [Decimal(1)] * 107))
    out.append(array1("kDaylightS0", s["S0"]))
    out.append(array1("kDaylightS1", s["S1"]))
    out.append(array1("kDaylightS2", s["S2"]))
    out.append(array_n("kIlluminantF5nm", [f["F%d" % i] for i in range(1, 13)]))
    out.append(array_n("kIlluminantFL3_5nm", [fl["FL3.%d" % i] for i in range(1, 16)]))
    out.append(array_n("kIlluminantHP5nm", [hp["HP%d" % i] for i in range(1, 6)]))
    uv = interpolate([(380, 10.08), (400, 7.31), (450, 15.45), (500, 3.78), (560, 0.5), (650, 0.15), (750, 0.2)],
                     380, 750, 5)
    led = interpolate([(380, 0.0), (400, 0.05), (450, 18.87), (500, 8.94), (560, 15.08), (600, 16.5),
                       (700, 2.95), (780, 0.28)], 380, 780, 5)
    out.append(array1("kIlluminantUV5nm", [round_dec(v, 4) for v in uv]))
    out.append(array1("kIlluminantLedB3_5nm", [round_dec(v, 4) for v in led]))
    lamp = ("0.03 0.059 0.092 0.125 0.331 0.537 0.985 1.433 1.353 1.272 1.158 1.044 1.987 2.929 6.237 "
            "9.544 12.009 14.474 12.903 11.331 9.766 8.201 7.861 7.521 7.834 8.146 8.333 8.519 8.434 8.35 "
            "8.166 7.982 7.824 7.666 7.541 7.417 7.283 7.149 7.11 7.071 7.102 7.133 7.195 7.258 7.414 7.571 "
            "7.882 8.193 8.371 8.549 8.618 8.687 8.617 8.547 8.427 8.306 8.025 7.744 7.214 6.685 6.145 5.605 "
            "5.113 4.621 4.189 3.757 3.381 3.006 2.689 2.372 2.107 1.841 0.921").split()
    assert len(lamp) == 73
    code11 = [Decimal(0)] * 181
    for i, v in enumerate(lamp):
        code11[(375 - 300) // 5 + i] = Decimal(v)
    out.append(array1("kIlluminantCode11_5nm", code11))

    banner = ("// Generated by scripts/generate-cie-tables.py from the checked CIE CSV tables; do not edit.\n"
              "// Colorimetric tables: International Commission on Illumination (CIE), Vienna, CC BY-SA 4.0.\n")
    cpp = banner + '\n#include "colour/CieTables.h"\n\nnamespace cie {\n\n' + "\n".join(out) + "\n} // namespace cie\n"
    with open(os.path.join(OUT, "CieTables.cpp"), "w") as fh:
        fh.write(cpp)


if __name__ == "__main__":
    main()
