#!/usr/bin/env python3
"""Draws the small pictures the program shows and that no chart or page
brings with it, as PNGs with transparency:

- views/assets/icon-lightning2x.png: the lightness control of a chart's white
  (uniformity) patches, a sun;
- views/assets/icon-darkning2x.png: the same on a chart the program drew
  itself, a crescent moon;
- views/assets/icon-reflection.png: the lightness control of a chart's black
  patches, a ray reflected by a surface;
- jobs/images/missing-target.png: a chart whose picture is missing, an empty
  chart under a "missing" sign.

The icons are dark with a white rim, so that they read on the green, yellow
and red the patches are filled with. Run it again only to change them:

    python3 scripts/draw-pictures.py
"""

import math
import os

from pngfile import png

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
SUPERSAMPLING = 4


# Shapes are signed distance functions: negative inside, positive outside, in pixels.

def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def stroke(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def d(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2
    return d


def convex(points):
    """A convex polygon."""
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    edges = []
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        length = math.hypot(bx - ax, by - ay)
        nx, ny = (by - ay) / length, -(bx - ax) / length
        if nx * (cx - ax) + ny * (cy - ay) > 0:  # the normal must point outwards
            nx, ny = -nx, -ny
        edges.append((ax, ay, nx, ny))
    return lambda x, y: max(nx * (x - ax) + ny * (y - ay) for ax, ay, nx, ny in edges)


def box(x0, y0, x1, y1, radius=0.0):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def minus(shape, cut):
    return lambda x, y: max(shape(x, y), -cut(x, y))


def grown(shape, by):
    return lambda x, y: shape(x, y) - by


def render(width, height, layers):
    """Layers bottom first, each (shape, (r, g, b, a)); the result row by row as RGBA bytes."""
    rows = []
    step = 1.0 / SUPERSAMPLING
    offsets = [(i + 0.5) * step for i in range(SUPERSAMPLING)]
    for y in range(height):
        row = bytearray()
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in offsets:
                for sx in offsets:
                    r = g = b = a = 0.0
                    for shape, (lr, lg, lb, la) in layers:
                        if shape(x + sx, y + sy) <= 0:
                            alpha = la / 255.0
                            r = lr / 255.0 * alpha + r * (1 - alpha)
                            g = lg / 255.0 * alpha + g * (1 - alpha)
                            b = lb / 255.0 * alpha + b * (1 - alpha)
                            a = alpha + a * (1 - alpha)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            n = SUPERSAMPLING * SUPERSAMPLING
            alpha = acc[3] / n
            if alpha > 0:
                row += bytes(round(255 * min(1.0, c / n / alpha)) for c in acc[:3])
            else:
                row += bytes(3)
            row.append(round(255 * alpha))
        rows.append(bytes(row))
    return rows


INK = (32, 32, 32, 255)
RIM = (255, 255, 255, 235)


def icon(shape):
    """A dark symbol with a white rim on a transparent 64 x 64 square."""
    return [(grown(shape, 2.5), RIM), (shape, INK)]


def sun():
    rays = [stroke(32 + 17 * math.cos(a), 32 + 17 * math.sin(a), 32 + 26 * math.cos(a), 32 + 26 * math.sin(a), 5)
            for a in (k * math.pi / 4 for k in range(8))]
    return union(disc(32, 32, 11), *rays)


def moon():
    return minus(disc(32, 33, 22), disc(43, 25, 19))


def reflection():
    surface = stroke(8, 50, 56, 50, 4)
    incoming = stroke(13, 12, 32, 46, 4.5)
    outgoing = stroke(32, 46, 46, 21, 4.5)
    # The arrow head at the reflected ray's end, pointing away from the surface.
    ux, uy = (51 - 32) / math.hypot(19, -34), (12 - 46) / math.hypot(19, -34)
    tip = (51.0, 12.0)
    back = (tip[0] - 13 * ux, tip[1] - 13 * uy)
    side = (-uy * 7, ux * 7)
    head = convex([tip, (back[0] + side[0], back[1] + side[1]), (back[0] - side[0], back[1] - side[1])])
    return union(surface, incoming, outgoing, head)


def missing_target():
    """An empty 6 x 4 chart in its dark surround, under a red "missing" sign."""
    width, height = 360, 240
    layers = [(box(4, 4, width - 4, height - 4, 10), (42, 42, 42, 255))]
    pitch, size = 56, 46
    x0, y0 = (width - 6 * pitch + (pitch - size)) / 2, (height - 4 * pitch + (pitch - size)) / 2
    for row in range(4):
        for column in range(6):
            level = 150 + 12 * ((row + column) % 3)
            x, y = x0 + column * pitch, y0 + row * pitch
            layers.append((box(x, y, x + size, y + size, 3), (level, level, level, 255)))
    sign = union(ring(width / 2, height / 2, 62, 13),
                 stroke(width / 2 - 44, height / 2 - 44, width / 2 + 44, height / 2 + 44, 13))
    layers += [(grown(sign, 3), (255, 255, 255, 255)), (sign, (205, 45, 45, 255))]
    return width, height, layers


def write(path, width, height, layers):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(png(width, height, render(width, height, layers), alpha=True))
    print("wrote", os.path.normpath(full))


def main():
    write("views/assets/icon-lightning2x.png", 64, 64, icon(sun()))
    write("views/assets/icon-darkning2x.png", 64, 64, icon(moon()))
    write("views/assets/icon-reflection.png", 64, 64, icon(reflection()))
    write("jobs/images/missing-target.png", *missing_target())


if __name__ == "__main__":
    main()
