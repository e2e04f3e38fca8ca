#!/usr/bin/env python3
"""Draws the game's application icon from code: a road running into the distance under an
orange vane arrow, on a rounded teal tile. Writes assets/icons/roadvane-<size>.png for the
desktop sizes and assets/icons/roadvane.svg (the same shapes as vectors). Run again after
editing a shape:
    python3 tools/make_icons.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sprites import Canvas, polygon, rbox, segment, vgrad, write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "icons")
SIZES = (48, 64, 128, 256)

# The shapes in a unit square (y down); each size scales them.
TILE = (0.5, 0.5, 0.46, 0.46, 0.17)  # centre x, y, half width, half height, corner radius
TILE_TOP, TILE_BOTTOM = (0.16, 0.55, 0.66, 1), (0.05, 0.20, 0.30, 1)
ROAD = [(0.20, 0.93), (0.45, 0.44), (0.55, 0.44), (0.80, 0.93)]
ROAD_COLOUR = (0.20, 0.21, 0.23, 1)
DASHES = [((0.5, 0.88), (0.5, 0.78), 0.022), ((0.5, 0.70), (0.5, 0.62), 0.017), ((0.5, 0.56), (0.5, 0.50), 0.012)]
DASH_COLOUR = (1, 0.95, 0.75, 1)
SHAFT = ((0.24, 0.40), (0.66, 0.19), 0.035)
HEAD = [(0.58, 0.12), (0.80, 0.11), (0.69, 0.31)]
FIN = [(0.20, 0.33), (0.33, 0.30), (0.30, 0.46), (0.17, 0.48)]
VANE_COLOUR = (0.99, 0.58, 0.12, 1)


def png(size):
    s = float(size)
    c = Canvas(size, size)
    cx, cy, hw, hh, r = TILE
    c.layer(lambda x, y: rbox(x, y, cx * s, cy * s, hw * s, hh * s, r * s), vgrad(TILE_TOP, TILE_BOTTOM, 0.04 * s, 0.96 * s))
    c.layer(lambda x, y: polygon(x, y, [(px * s, py * s) for px, py in ROAD]), ROAD_COLOUR)
    for (a, b, w) in DASHES:
        c.layer(lambda x, y, a=a, b=b, w=w: segment(x, y, a[0] * s, a[1] * s, b[0] * s, b[1] * s, w * s), DASH_COLOUR)
    (a, b, w) = SHAFT
    c.layer(lambda x, y: segment(x, y, a[0] * s, a[1] * s, b[0] * s, b[1] * s, w * s), VANE_COLOUR)
    c.layer(lambda x, y: polygon(x, y, [(px * s, py * s) for px, py in HEAD]), VANE_COLOUR)
    c.layer(lambda x, y: polygon(x, y, [(px * s, py * s) for px, py in FIN]), VANE_COLOUR)
    c.bleed()
    write_png(os.path.join(OUT, "roadvane-%d.png" % size), size, size, c.px)


def svg():
    s = 256.0

    def colour(c):
        return "#%02x%02x%02x" % tuple(int(round(v * 255)) for v in c[:3])

    def points(pts):
        return " ".join("%.1f,%.1f" % (x * s, y * s) for x, y in pts)

    cx, cy, hw, hh, r = TILE
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
           '<defs><linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>'
           % (colour(TILE_TOP), colour(TILE_BOTTOM)),
           '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="url(#tile)"/>'
           % ((cx - hw) * s, (cy - hh) * s, 2 * hw * s, 2 * hh * s, r * s),
           '<polygon points="%s" fill="%s"/>' % (points(ROAD), colour(ROAD_COLOUR))]
    for (a, b, w) in DASHES:
        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>'
                   % (a[0] * s, a[1] * s, b[0] * s, b[1] * s, colour(DASH_COLOUR), 2 * w * s))
    (a, b, w) = SHAFT
    out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>'
               % (a[0] * s, a[1] * s, b[0] * s, b[1] * s, colour(VANE_COLOUR), 2 * w * s))
    out.append('<polygon points="%s" fill="%s"/>' % (points(HEAD), colour(VANE_COLOUR)))
    out.append('<polygon points="%s" fill="%s"/>' % (points(FIN), colour(VANE_COLOUR)))
    out.append("</svg>")
    with open(os.path.join(OUT, "roadvane.svg"), "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        png(size)
    svg()


if __name__ == "__main__":
    main()
