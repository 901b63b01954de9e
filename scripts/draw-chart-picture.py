#!/usr/bin/env python3
"""Draws the picture of the ColorChecker 24 that ships with the program
(frontend/Templates/Images/ColorChecker 24.png) from the chart's reference
values, in the layout of its chart definition: 6 x 4 patches of 38 mm on a
43.4 mm pitch in a near-black surround, 2 pixels per millimetre, sRGB.

Run it again only when the layout or the reference values change:

    python3 scripts/draw-chart-picture.py [/usr/share/color/argyll/ref/ColorChecker.cie] [out.png]

The reference is a CGATS file with SAMPLE_ID and LAB_L, LAB_A, LAB_B (D50),
one row per patch, row by row (A01 ... A06 is the top row).
"""

import os
import sys

from pngfile import png

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/color/argyll/ref/ColorChecker.cie"
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
    HERE, "..", "frontend", "Templates", "Images", "ColorChecker 24.png")

ROWS, COLUMNS = 4, 6
PATCH_MM, GAP_MM, MARGIN_MM = 38.0, 5.4, 8.0
PIXELS_PER_MM = 2.0
SURROUND = (26, 26, 26)

# XYZ (D50) to linear sRGB: the sRGB primaries adapted to D50 (Bradford), as
# an ICC sRGB profile holds them.
XYZ_D50_TO_SRGB = (
    (3.1338561, -1.6168667, -0.4906146),
    (-0.9787684, 1.9161415, 0.0334540),
    (0.0719453, -0.2289914, 1.4052427),
)
D50 = (0.9642, 1.0, 0.8249)


def read_lab(path):
    """The Lab values of the data rows, in file order."""
    with open(path, encoding="latin-1") as f:
        lines = [line.split() for line in f]
    fields = lines[[i for i, l in enumerate(lines) if l[:1] == ["BEGIN_DATA_FORMAT"]][0] + 1]
    begin = [i for i, l in enumerate(lines) if l[:1] == ["BEGIN_DATA"]][0]
    end = [i for i, l in enumerate(lines) if l[:1] == ["END_DATA"]][0]
    columns = [fields.index(name) for name in ("LAB_L", "LAB_A", "LAB_B")]
    return [tuple(float(row[c]) for c in columns) for row in lines[begin + 1:end] if row]


def lab_to_srgb8(lab):
    l, a, b = lab
    fy = (l + 16.0) / 116.0
    fx = fy + a / 500.0
    fz = fy - b / 200.0

    def finv(t):
        return t ** 3 if t > 6.0 / 29.0 else 3.0 * (6.0 / 29.0) ** 2 * (t - 4.0 / 29.0)

    xyz = (D50[0] * finv(fx), D50[1] * finv(fy), D50[2] * finv(fz))
    out = []
    for row in XYZ_D50_TO_SRGB:
        v = min(max(sum(m * c for m, c in zip(row, xyz)), 0.0), 1.0)
        v = 12.92 * v if v <= 0.0031308 else 1.055 * v ** (1.0 / 2.4) - 0.055
        out.append(int(round(255.0 * v)))
    return tuple(out)


def main():
    lab = read_lab(REFERENCE)
    assert len(lab) == ROWS * COLUMNS, "expected %d patches, found %d" % (ROWS * COLUMNS, len(lab))
    pitch = PATCH_MM + GAP_MM

    def px(mm):
        return int(round(mm * PIXELS_PER_MM))

    width = px(2 * MARGIN_MM + COLUMNS * pitch - GAP_MM)
    height = px(2 * MARGIN_MM + ROWS * pitch - GAP_MM)
    pixels = [SURROUND] * (width * height)
    for i, value in enumerate(lab):
        colour = lab_to_srgb8(value)
        left, top = MARGIN_MM + (i % COLUMNS) * pitch, MARGIN_MM + (i // COLUMNS) * pitch
        for y in range(px(top), px(top + PATCH_MM)):
            pixels[y * width + px(left):y * width + px(left + PATCH_MM)] = [colour] * (px(left + PATCH_MM) - px(left))
    with open(OUT, "wb") as f:
        f.write(png(width, height, (b"".join(bytes(p) for p in pixels[y * width:(y + 1) * width])
                                    for y in range(height))))
    print("%s: %d x %d" % (OUT, width, height))


if __name__ == "__main__":
    main()
