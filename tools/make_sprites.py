#!/usr/bin/env python3
"""Draws the game's UI sprites from code and writes them as PNG under assets/sprites/ui/.

Shapes are signed distance functions; a pixel's coverage is its distance to the edge clamped
to one pixel, which antialiases without supersampling. Run again after editing a shape:
    python3 tools/make_sprites.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites", "ui")


def write_png(path, w, h, pixels):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            r, g, b, a = pixels[y * w + x]
            raw += bytes((int(round(r * 255)), int(round(g * 255)), int(round(b * 255)), int(round(a * 255))))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# --- distance functions (negative inside), in pixels --------------------------------------
def rbox(px, py, cx, cy, hw, hh, r):
    qx, qy = abs(px - cx) - (hw - r), abs(py - cy) - (hh - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def ring(px, py, cx, cy, r, width):
    return abs(math.hypot(px - cx, py - cy) - r) - width / 2


def segment(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def polygon(px, py, pts):
    """Convex polygon, points counter-clockwise in image coordinates (y down) or clockwise."""
    d = -1e9
    n = len(pts)
    area = sum(pts[i][0] * pts[(i + 1) % n][1] - pts[(i + 1) % n][0] * pts[i][1] for i in range(n))
    s = 1 if area > 0 else -1
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        length = math.hypot(ex, ey)
        # outward normal
        nx, ny = s * ey / length, -s * ex / length
        d = max(d, (px - ax) * nx + (py - ay) * ny)
    return d


def cover(d):
    return max(0.0, min(1.0, 0.5 - d))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [(0.0, 0.0, 0.0, 0.0)] * (w * h)

    def layer(self, dist, colour):
        """colour: (r,g,b,a) or a function (x, y) -> (r,g,b,a)."""
        for y in range(self.h):
            for x in range(self.w):
                c = cover(dist(x + 0.5, y + 0.5))
                if c <= 0:
                    continue
                r, g, b, a = colour(x + 0.5, y + 0.5) if callable(colour) else colour
                a *= c
                dr, dg, db, da = self.px[y * self.w + x]
                oa = a + da * (1 - a)
                if oa <= 0:
                    continue
                self.px[y * self.w + x] = (
                    (r * a + dr * da * (1 - a)) / oa,
                    (g * a + dg * da * (1 - a)) / oa,
                    (b * a + db * da * (1 - a)) / oa,
                    oa,
                )

    def bleed(self):
        """Gives fully transparent pixels the colour of the nearest drawn neighbour, so that
        filtering at the edges does not pull in black."""
        for _ in range(2):
            out = list(self.px)
            for y in range(self.h):
                for x in range(self.w):
                    if self.px[y * self.w + x][3] > 0:
                        continue
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                        nx, ny = x + dx, y + dy
                        if 0 <= nx < self.w and 0 <= ny < self.h and self.px[ny * self.w + nx][3] > 0:
                            r, g, b, _ = self.px[ny * self.w + nx]
                            out[y * self.w + x] = (r, g, b, 0.0)
                            break
            self.px = out

    def save(self, name, border=None):
        """border: (left, bottom, right, top) pixels kept unstretched (nine-slice)."""
        self.bleed()
        write_png(os.path.join(OUT, name + ".png"), self.w, self.h, self.px)
        sidecar = os.path.join(OUT, name + ".json")
        if border:
            with open(sidecar, "w") as f:
                f.write('{"border": [%d, %d, %d, %d]}\n' % border)
        elif os.path.exists(sidecar):
            os.remove(sidecar)


def vgrad(top, bottom, y0, y1):
    def f(x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))

    return f


ORANGE_TOP, ORANGE_BOTTOM, ORANGE_EDGE = (1.0, 0.70, 0.25, 1), (0.93, 0.42, 0.05, 1), (0.55, 0.22, 0.02, 1)
WHITE, SHADOW = (1, 1, 1, 1), (0, 0, 0, 0.45)


def button(name, w, h, top, bottom, edge, radius):
    c = Canvas(w, h)
    c.layer(lambda x, y: rbox(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, radius), edge)
    c.layer(lambda x, y: rbox(x, y, w / 2, h / 2, w / 2 - 5, h / 2 - 5, radius - 4), vgrad(top, bottom, 4, h - 4))
    c.layer(lambda x, y: rbox(x, y, w / 2, h * 0.3, w / 2 - 10, h * 0.14, h * 0.12), (1, 1, 1, 0.18))
    c.save(name, (radius + 6,) * 4)


def lock():
    c = Canvas(64, 64)
    c.layer(lambda x, y: ring(x, y, 32, 26, 12, 6) if y < 30 else 1e9, WHITE)
    c.layer(lambda x, y: segment(x, y, 20, 26, 20, 34, 3), WHITE)
    c.layer(lambda x, y: segment(x, y, 44, 26, 44, 34, 3), WHITE)
    c.layer(lambda x, y: rbox(x, y, 32, 44, 20, 15, 4), WHITE)
    c.layer(lambda x, y: min(circle(x, y, 32, 41, 4), segment(x, y, 32, 41, 32, 50, 2)), (0.35, 0.35, 0.38, 1))
    c.save("lock")


def heart():
    c = Canvas(64, 64)
    shape = lambda x, y: min(circle(x, y, 21, 23, 14), circle(x, y, 43, 23, 14),
                             polygon(x, y, [(9, 30), (55, 30), (32, 56)]))
    c.layer(lambda x, y: shape(x, y) - 2, (0.45, 0.02, 0.05, 1))
    c.layer(shape, vgrad((1.0, 0.3, 0.32, 1), (0.8, 0.03, 0.08, 1), 10, 56))
    c.layer(lambda x, y: circle(x, y, 19, 20, 5), (1, 1, 1, 0.45))
    c.save("heart")


def egg():
    c = Canvas(56, 72)

    def shape(x, y):
        dx, dy = (x - 28) / 22.0, (y - 40) / (30.0 if y < 40 else 24.0)
        return (math.hypot(dx, dy) - 1) * 22

    c.layer(lambda x, y: shape(x, y) - 2, (0.45, 0.3, 0.1, 1))
    c.layer(shape, vgrad((1.0, 0.92, 0.6, 1), (0.95, 0.65, 0.2, 1), 10, 64))
    c.layer(lambda x, y: segment(x, y, 10, 42, 46, 42, 3), (0.2, 0.55, 0.95, 1))
    c.layer(lambda x, y: circle(x, y, 20, 24, 5), (1, 1, 1, 0.5))
    c.save("egg")


def arrow(name, pointing_right):
    c = Canvas(96, 96)
    s = 1 if pointing_right else -1
    pts = [(48 - s * 26, 30), (48 + s * 4, 30), (48 + s * 4, 14), (48 + s * 36, 48), (48 + s * 4, 82),
           (48 + s * 4, 66), (48 - s * 26, 66)]

    def shape(x, y):
        # The arrow is not convex: a head and a shaft.
        head = polygon(x, y, [(48 + s * 4, 14), (48 + s * 36, 48), (48 + s * 4, 82)])
        shaft = polygon(x, y, [pts[0], pts[1], pts[5], pts[6]])
        return min(head, shaft)

    c.layer(lambda x, y: circle(x, y, 48, 48, 46), (0, 0, 0, 0.35))
    c.layer(lambda x, y: shape(x, y) - 3, (0.1, 0.1, 0.12, 1))
    c.layer(shape, WHITE)
    c.save(name)


def wheel():
    c = Canvas(192, 192)
    m = 96
    c.layer(lambda x, y: ring(x, y, m, m, 80, 18), (0.08, 0.08, 0.09, 1))
    c.layer(lambda x, y: ring(x, y, m, m, 80, 12), vgrad((0.35, 0.35, 0.38, 1), (0.15, 0.15, 0.17, 1), 10, 180))
    for ax, ay in ((m - 74, m + 4), (m + 74, m + 4), (m, m + 74)):
        c.layer(lambda x, y, ax=ax, ay=ay: segment(x, y, m, m + 6, ax, ay, 8), (0.22, 0.22, 0.24, 1))
    c.layer(lambda x, y: circle(x, y, m, m + 6, 24), (0.25, 0.25, 0.28, 1))
    c.layer(lambda x, y: circle(x, y, m, m + 6, 12), ORANGE_BOTTOM)
    c.layer(lambda x, y: rbox(x, y, m, 16, 6, 8, 2), ORANGE_TOP)  # the top mark shows the turn
    c.save("wheel")


def pedal(name, ribs, top, bottom):
    c = Canvas(88, 144)
    c.layer(lambda x, y: rbox(x, y, 44, 72, 42, 70, 12), (0.06, 0.06, 0.07, 1))
    c.layer(lambda x, y: rbox(x, y, 44, 72, 37, 65, 9), vgrad(top, bottom, 8, 136))
    for i in range(ribs):
        yy = 24 + i * (96 / max(1, ribs - 1))
        c.layer(lambda x, y, yy=yy: segment(x, y, 20, yy, 68, yy, 3), (0.05, 0.05, 0.06, 0.8))
    c.save(name)


def pause():
    c = Canvas(64, 64)
    c.layer(lambda x, y: circle(x, y, 32, 32, 30), (0, 0, 0, 0.45))
    c.layer(lambda x, y: min(rbox(x, y, 24, 32, 5, 14, 2), rbox(x, y, 40, 32, 5, 14, 2)), WHITE)
    c.save("pause")


def camera():
    c = Canvas(64, 64)
    c.layer(lambda x, y: circle(x, y, 32, 32, 30), (0, 0, 0, 0.45))
    c.layer(lambda x, y: min(rbox(x, y, 32, 35, 18, 12, 3), rbox(x, y, 32, 22, 7, 4, 1)), WHITE)
    c.layer(lambda x, y: ring(x, y, 32, 35, 7, 3), (0.1, 0.1, 0.12, 1))
    c.save("camera")


def panel(name="panel", alpha=0.94):
    """alpha 1: a dialog's panel, through which nothing behind shows."""
    c = Canvas(96, 96)
    c.layer(lambda x, y: rbox(x, y, 48, 48, 47, 47, 18), (0.55, 0.6, 0.68, 0.9 if alpha < 1 else 1.0))
    c.layer(lambda x, y: rbox(x, y, 48, 48, 44, 44, 15), vgrad((0.16, 0.19, 0.25, alpha), (0.08, 0.09, 0.13, alpha), 4, 92))
    c.save(name, (24, 24, 24, 24))


def frame(name):
    c = Canvas(120, 80)
    c.layer(lambda x, y: max(rbox(x, y, 60, 40, 59, 39, 12), -rbox(x, y, 60, 40, 51, 31, 6)), (1.0, 0.78, 0.3, 1))
    c.layer(lambda x, y: max(rbox(x, y, 60, 40, 56, 36, 10), -rbox(x, y, 60, 40, 53, 33, 7)), (0.93, 0.42, 0.05, 1))
    c.save(name, (16, 16, 16, 16))


def mirror_frame(name):
    """A dark rim round a camera's picture on the panel (the mirrors, the rear view): hollow."""
    c = Canvas(80, 80)
    c.layer(lambda x, y: max(rbox(x, y, 40, 40, 39, 39, 10), -rbox(x, y, 40, 40, 33, 33, 4)), (0.09, 0.1, 0.12, 1))
    c.layer(lambda x, y: max(rbox(x, y, 40, 40, 37, 37, 8), -rbox(x, y, 40, 40, 35, 35, 5)), (0.55, 0.6, 0.68, 1))
    c.save(name, (12, 12, 12, 12))


# --- icons laid over the driving buttons: white with a dark outline, legible on any colour ---
def icon(name, shape, size=64):
    c = Canvas(size, size)
    c.layer(lambda x, y: shape(x, y) - 3, (0.08, 0.08, 0.1, 0.85))
    c.layer(shape, WHITE)
    c.save(name)


def arrow_shape(direction):
    """An arrow pointing up (1) or down (-1) in a 64 x 64 square."""
    d = direction

    def shape(x, y):
        yy = 32 + d * (y - 32)  # mirrored for down
        head = polygon(x, yy, [(32, 6), (56, 32), (8, 32)])
        shaft = rbox(x, yy, 32, 44, 9, 14, 2)
        return min(head, shaft)

    return shape


def handbrake_shape(x, y):
    ring_ = ring(x, y, 32, 32, 24, 6)
    stem = segment(x, y, 25, 20, 25, 45, 3.5)
    bowl = max(ring(x, y, 31, 27, 7.5, 6), 25 - x)
    return min(ring_, stem, bowl)


def boost_shape(x, y):
    chevrons = [segment(x, y, 14, yy + 12, 32, yy - 6, 5) for yy in (22, 40)]
    chevrons += [segment(x, y, 50, yy + 12, 32, yy - 6, 5) for yy in (22, 40)]
    return min(chevrons)


def steering_shape(x, y):
    return min(ring(x, y, 32, 32, 22, 7), circle(x, y, 32, 34, 6), segment(x, y, 12, 30, 52, 30, 3.5),
               segment(x, y, 32, 34, 32, 54, 3.5))


def crate_shape(x, y):
    outline = max(rbox(x, y, 32, 34, 24, 22, 3), -rbox(x, y, 32, 34, 18, 16, 1))
    planks = min(segment(x, y, 16, 20, 48, 48, 3), segment(x, y, 48, 20, 16, 48, 3))
    return min(outline, max(planks, rbox(x, y, 32, 34, 19, 17, 1)))


def horn_shape(x, y):
    body = polygon(x, y, [(10, 24), (22, 24), (38, 10), (38, 54), (22, 40), (10, 40)])
    waves = min(max(ring(x, y, 38, 32, 12, 4), 42 - x), max(ring(x, y, 38, 32, 21, 4), 44 - x))
    return min(body, waves)


def nav_arrow(name, top, bottom, edge, chevron):
    """Pointing up: a chevron (the player on the minimap) or an arrow with a shaft (the guidance
    arrow, which reads the same way at any turn)."""
    c = Canvas(64, 64)

    def shape(x, y):
        if not chevron:
            return min(polygon(x, y, [(32, 4), (59, 33), (5, 33)]), rbox(x, y, 32, 45, 11, 15, 2))
        return max(polygon(x, y, [(32, 5), (57, 57), (7, 57)]), -polygon(x, y, [(4, 64), (32, 48), (60, 64)]))

    c.layer(lambda x, y: shape(x, y) - 3.5, edge)
    c.layer(shape, vgrad(top, bottom, 6, 56))
    c.save(name)


BUTTONS = {
    # name: (top, bottom, edge)
    "button_orange": (ORANGE_TOP, ORANGE_BOTTOM, ORANGE_EDGE),
    "button_grey": ((0.62, 0.64, 0.68, 1), (0.38, 0.4, 0.44, 1), (0.2, 0.21, 0.24, 1)),
    "button_blue": ((0.35, 0.65, 1.0, 1), (0.1, 0.38, 0.85, 1), (0.04, 0.16, 0.42, 1)),
    "button_green": ((0.45, 0.88, 0.4, 1), (0.15, 0.62, 0.18, 1), (0.05, 0.3, 0.07, 1)),
    "button_red": ((1.0, 0.42, 0.38, 1), (0.8, 0.12, 0.1, 1), (0.42, 0.04, 0.03, 1)),
    "button_purple": ((0.72, 0.5, 1.0, 1), (0.45, 0.2, 0.82, 1), (0.22, 0.08, 0.42, 1)),
    # Light, for buttons whose colour tells a state (the settings' red and green): the tint shows true.
    "button_white": ((1.0, 1.0, 1.0, 1), (0.84, 0.85, 0.88, 1), (0.32, 0.33, 0.36, 1)),
}


def tilt_shape(x, y):
    """A phone held sideways and tipped, with an arc each way: steering by tilting the device."""
    cx, cy, a = 32, 36, math.radians(-18)
    ux, uy = (x - cx) * math.cos(a) - (y - cy) * math.sin(a), (x - cx) * math.sin(a) + (y - cy) * math.cos(a)
    phone = max(rbox(ux, uy, 0, 0, 22, 12, 3), -rbox(ux, uy, 0, 0, 17, 7, 1))
    arcs = max(ring(x, y, 32, 40, 27, 4), y - 20)
    return min(phone, arcs)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (top, bottom, edge) in BUTTONS.items():
        button(name, 256, 72, top, bottom, edge, 20)
    frame("promo_frame")
    mirror_frame("mirror_frame")
    button("level_orange", 96, 96, ORANGE_TOP, ORANGE_BOTTOM, ORANGE_EDGE, 18)
    button("level_locked", 96, 96, (0.62, 0.64, 0.68, 1), (0.38, 0.4, 0.44, 1), (0.2, 0.21, 0.24, 1), 18)
    lock()
    heart()
    egg()
    arrow("arrow_left", False)
    arrow("arrow_right", True)
    wheel()
    pedal("pedal_gas", 5, (0.6, 0.62, 0.66, 1), (0.35, 0.37, 0.4, 1))
    pedal("pedal_brake", 3, (0.6, 0.62, 0.66, 1), (0.35, 0.37, 0.4, 1))
    pause()
    camera()
    panel()
    panel("panel_solid", 1.0)
    icon("icon_up", arrow_shape(1))
    icon("icon_down", arrow_shape(-1))
    icon("icon_handbrake", handbrake_shape)
    icon("icon_boost", boost_shape)
    icon("icon_enter", steering_shape)
    icon("icon_crate", crate_shape)
    icon("icon_horn", horn_shape)
    icon("icon_tilt", tilt_shape)
    nav_arrow("guidance_arrow", (1.0, 0.86, 0.3, 1), (1.0, 0.55, 0.08, 1), (0.12, 0.08, 0.02, 0.9), False)
    nav_arrow("minimap_player", (1, 1, 1, 1), (0.85, 0.9, 1.0, 1), (0.05, 0.2, 0.45, 1), True)


if __name__ == "__main__":
    main()
