#!/usr/bin/env python3
"""Writes the UI pictures: the plain white shapes that images tint, and the level screens' icons,
panels and notices: python3 tools/make_pictures.py.

Only the standard library: PNG is zlib-compressed rows behind a small header.
"""
import math
import os
import struct
import zlib


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), 0..255, row 0 at the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def coverage(distance_outside):
    """Antialiased edge: 1 inside, 0 one pixel outside."""
    return max(0.0, min(1.0, 0.5 - distance_outside))


def rounded_rect(width, height, radius):
    def pixel(x, y):
        cx = min(max(x + 0.5, radius), width - radius)
        cy = min(max(y + 0.5, radius), height - radius)
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - radius
        return (255, 255, 255, round(255 * coverage(d)))
    return pixel


def circle(size):
    r = size / 2
    def pixel(x, y):
        d = math.hypot(x + 0.5 - r, y + 0.5 - r) - (r - 1)
        return (255, 255, 255, round(255 * coverage(d)))
    return pixel


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "pictures")
write_png(os.path.join(here, "ui", "RoundedRect.png"), 128, 64, rounded_rect(128, 64, 24))
write_png(os.path.join(here, "ui", "Bar.png"), 256, 32, rounded_rect(256, 32, 16))
write_png(os.path.join(here, "ui", "Circle.png"), 64, 64, circle(64))
write_png(os.path.join(here, "ui", "White.png"), 4, 4, lambda x, y: (255, 255, 255, 255))


# ---- Level screens: coloured icons, panels and the notices -------------------------------------
#
# Shapes are signed distance functions in picture pixels (x right, y down, negative inside);
# a picture is a stack of layers, each a shape with a colour, painted over the ones before it.


def sd_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def sd_box(cx, cy, hw, hh, r=0.0):
    """Rounded box: half extents hw, hh, corner radius r."""
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return d


def seg_dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def sd_strokes(polylines, radius):
    """Round-capped strokes along polylines (lists of points); rows outside a segment's reach skip it."""
    segments = []
    for line in polylines:
        if len(line) == 1:
            line = [line[0], line[0]]
        for (ax, ay), (bx, by) in zip(line, line[1:]):
            segments.append((min(ay, by) - radius - 2, max(ay, by) + radius + 2, ax, ay, bx, by))
    cache = {}

    def d(x, y):
        near = cache.get(y)
        if near is None:
            near = [s[2:] for s in segments if s[0] <= y <= s[1]]
            cache.clear()
            cache[y] = near
        if not near:
            return 1e9
        return min(seg_dist(x, y, *s) for s in near) - radius
    return d


def sd_polygon(points):
    """Signed distance to a simple polygon (any winding)."""
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            best = min(best, seg_dist(x, y, ax, ay, bx, by))
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -best if inside else best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(shape, cut):
    return lambda x, y: max(shape(x, y), -cut(x, y))


def grow(shape, amount):
    return lambda x, y: shape(x, y) - amount


def moved(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


def hex_colour(text, alpha=1.0):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


def vertical_gradient(top, bottom, y0, y1):
    """A colour function from `top` at y0 to `bottom` at y1."""
    def colour(x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))
    return colour


def layered(layers):
    """layers: (shape, colour) pairs, colour an (r, g, b, alpha 0..1) tuple or a function of x, y."""
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        r = g = b = a = 0.0  # premultiplied
        for shape, colour in layers:
            cover = coverage(shape(px, py))
            if cover <= 0.0:
                continue
            c = colour(px, py) if callable(colour) else colour
            la = cover * c[3]
            r = c[0] * la + r * (1 - la)
            g = c[1] * la + g * (1 - la)
            b = c[2] * la + b * (1 - la)
            a = la + a * (1 - la)
        if a <= 0.0:
            return (255, 255, 255, 0)
        return (round(r / a), round(g / a), round(b / a), round(255 * a))
    return pixel


WHITE = (255, 255, 255, 1.0)
INK = hex_colour("#2D3142")


def star_points(cx, cy, outer, inner, tips=5, turn=-math.pi / 2):
    points = []
    for i in range(tips * 2):
        radius = outer if i % 2 == 0 else inner
        angle = turn + i * math.pi / tips
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return points


def arc_points(cx, cy, rx, ry, start_degrees, end_degrees, steps=24):
    """Points along an ellipse arc, angles counter-clockwise on screen (y down, so y is negated)."""
    out = []
    for i in range(steps + 1):
        a = math.radians(start_degrees + (end_degrees - start_degrees) * i / steps)
        out.append((cx + rx * math.cos(a), cy - ry * math.sin(a)))
    return out


def coin(size):
    c = size / 2
    r = size / 2 - 2
    return layered([
        (sd_circle(c, c + 2, r), hex_colour("#C97B00")),
        (sd_circle(c, c, r), hex_colour("#F2A900")),
        (sd_circle(c, c - 1, r * 0.8), hex_colour("#FFD43B")),
        (subtract(sd_circle(c, c - 1, r * 0.64), sd_circle(c, c - 1, r * 0.52)), hex_colour("#F2B705")),
        (sd_polygon(star_points(c, c - 1, r * 0.42, r * 0.18)), hex_colour("#F2A900")),
        (subtract(sd_circle(c - r * 0.2, c - r * 0.25, r * 0.62), sd_circle(c - r * 0.05, c - r * 0.05, r * 0.66)),
         (255, 255, 255, 0.55)),
    ])


def hand():
    """A pointing hand, index finger up: white with a dark outline, as a tutorial hint."""
    finger = sd_strokes([[(62, 32), (62, 124)]], 18)
    palm = sd_box(94, 152, 46, 38, 26)
    knuckles = union(sd_circle(92, 120, 15), sd_circle(116, 124, 14), sd_circle(136, 132, 12))
    thumb = sd_strokes([[(62, 164), (30, 132)]], 15)
    shape = union(finger, palm, knuckles, thumb)
    creases = sd_strokes([[(104, 112), (104, 132)], [(127, 118), (127, 138)]], 2.5)
    return layered([
        (moved(grow(shape, 7), 4, 6), (45, 49, 66, 0.35)),
        (grow(shape, 7), INK),
        (shape, WHITE),
        (creases, hex_colour("#9AA0B4")),
        (sd_box(62, 48, 9, 10, 6), hex_colour("#FFD6E5")),
    ])


def bolt():
    return layered([(grow(sd_polygon([(40, 4), (10, 54), (30, 54), (22, 92), (56, 38), (35, 38), (46, 4)]), 1.5), WHITE)])


def play_triangle():
    return layered([(grow(sd_polygon([(18, 10), (54, 32), (18, 54)]), 5), WHITE)])


def retry_arrow():
    ring = sd_strokes([arc_points(48, 50, 30, 30, 110, 400, 40)], 9)
    head = grow(sd_polygon([(52, 6), (76, 22), (50, 36)]), 2)
    return layered([(union(ring, head), WHITE)])


def star():
    return layered([(grow(sd_polygon(star_points(64, 68, 60, 26)), 4), WHITE)])


def gear():
    """A cog of eight tapered teeth round a wheel with a hole through it."""
    c = 48
    teeth = []
    for i in range(8):
        a = i * math.pi / 4
        along = (math.cos(a), math.sin(a))
        across = (-along[1], along[0])
        corners = [(24, 10), (43, 6.5), (43, -6.5), (24, -10)]
        teeth.append(sd_polygon([(c + along[0] * r + across[0] * w, c + along[1] * r + across[1] * w)
                                 for r, w in corners]))
    wheel = union(sd_circle(c, c, 31), *teeth)
    return layered([(grow(subtract(wheel, sd_circle(c, c, 14)), 1.0), WHITE)])


def gate_badge(up):
    """A round badge with a fat arrow: up on a white disc for good gates, down on yellow for bad."""
    c = 64
    if up:
        arrow = sd_polygon([(64, 22), (100, 62), (78, 62), (78, 104), (50, 104), (50, 62), (28, 62)])
        disc, ink = WHITE, hex_colour("#12A150")
    else:
        arrow = sd_polygon([(64, 106), (100, 66), (78, 66), (78, 24), (50, 24), (50, 66), (28, 66)])
        disc, ink = hex_colour("#FFD23F"), INK
    return layered([
        (moved(sd_circle(c, c, 58), 0, 3), (45, 49, 66, 0.35)),
        (sd_circle(c, c, 58), INK),
        (sd_circle(c, c, 52), disc),
        (grow(arrow, 2), ink),
    ])


def hazard(width, height, band):
    """Diagonal yellow and ink stripes, antialiased, for the bad gates' flat top."""
    def pixel(x, y):
        t = (x + 0.5 + y + 0.5) % (2 * band)
        # Distance to the nearest stripe edge, measured across the 45-degree stripes.
        edge = min(t, abs(t - band), 2 * band - t) / math.sqrt(2)
        yellow = t < band
        mix = 0.5 + min(edge, 0.5) if yellow else 0.5 - min(edge, 0.5)
        a, b = hex_colour("#FFD23F"), hex_colour("#2D3142")
        return tuple(round(b[i] + (a[i] - b[i]) * mix) for i in range(3)) + (255,)
    return pixel


def glow(size):
    c = size / 2

    def pixel(x, y):
        t = max(0.0, 1.0 - math.hypot(x + 0.5 - c, y + 0.5 - c) / c)
        return (255, 255, 255, round(255 * t * t))
    return pixel


def rays(size, count=14):
    c = size / 2

    def pixel(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        distance = math.hypot(dx, dy)
        if distance > c:
            return (255, 255, 255, 0)
        wave = math.cos(math.atan2(dy, dx) * count)
        # Soft-edged wedges that fade out towards the rim and vanish at the very centre.
        wedge = max(0.0, min(1.0, (wave - 0.25) * 3.0))
        fade = (1.0 - distance / c) * min(1.0, distance / (c * 0.15))
        return (255, 255, 255, round(255 * wedge * fade))
    return pixel


def ring(size, width):
    c = size / 2
    return layered([(subtract(sd_circle(c, c, c - 1), sd_circle(c, c, c - 1 - width)), WHITE)])


def checker(columns, rows, cell):
    def pixel(x, y):
        dark = (x // cell + y // cell) % 2
        return (40, 44, 60, 255) if dark else (255, 255, 255, 255)
    return pixel


# The notices' letters: strokes in a box one unit high (y up), each with its advance width.
LETTERS = {
    "A": (0.72, [[(0, 0), (0.36, 1), (0.72, 0)], [(0.16, 0.36), (0.56, 0.36)]]),
    "C": (0.74, [[(0.4 + 0.36 * math.cos(math.radians(a)), 0.5 + 0.5 * math.sin(math.radians(a)))
                  for a in range(45, 316, 10)]]),
    "E": (0.56, [[(0.56, 1), (0, 1), (0, 0), (0.56, 0)], [(0, 0.5), (0.44, 0.5)]]),
    "F": (0.56, [[(0.56, 1), (0, 1), (0, 0)], [(0, 0.52), (0.44, 0.52)]]),
    "G": (0.78, [[(0.4 + 0.38 * math.cos(math.radians(a)), 0.5 + 0.5 * math.sin(math.radians(a)))
                  for a in range(50, 361, 10)] + [(0.44, 0.5)]]),
    "M": (0.86, [[(0, 0), (0, 1), (0.43, 0.38), (0.86, 1), (0.86, 0)]]),
    "O": (0.8, [[(0.4 + 0.4 * math.cos(math.radians(a)), 0.5 + 0.5 * math.sin(math.radians(a)))
                 for a in range(0, 361, 10)]]),
    "P": (0.6, [[(0, 0), (0, 1), (0.3, 1)]
                + [(0.3 + 0.28 * math.cos(math.radians(a)), 0.72 + 0.28 * math.sin(math.radians(a)))
                   for a in range(90, -91, -15)] + [(0, 0.44)]]),
    "R": (0.64, [[(0, 0), (0, 1), (0.32, 1)]
                 + [(0.32 + 0.26 * math.cos(math.radians(a)), 0.74 + 0.26 * math.sin(math.radians(a)))
                    for a in range(90, -91, -15)] + [(0, 0.48)], [(0.3, 0.48), (0.64, 0)]]),
    "S": (0.62, [[(0.31 + 0.31 * math.cos(math.radians(a)), 0.75 + 0.25 * math.sin(math.radians(a)))
                  for a in range(20, 271, 10)]
                 + [(0.31 + 0.31 * math.cos(math.radians(a)), 0.25 + 0.25 * math.sin(math.radians(a)))
                    for a in range(90, -161, -10)]]),
    "T": (0.72, [[(0, 1), (0.72, 1)], [(0.36, 1), (0.36, 0)]]),
    "W": (0.96, [[(0, 1), (0.22, 0), (0.48, 0.7), (0.74, 0), (0.96, 1)]]),
    "!": (0.0, [[(0, 1), (0, 0.38)], [(0, 0)]]),
}


def notice(word, top, bottom, outline, letter_height=92, stroke=15):
    """A word in fat round letters with a gradient fill, an outline and a drop shadow."""
    gap = 0.34
    slant = 0.18
    line_width = 0.0
    for i, ch in enumerate(word):
        line_width += LETTERS[ch][0] + (gap if i else 0.0)
    edge = stroke + 14  # outline, shadow and antialiasing room
    width = int(line_width * letter_height + slant * letter_height + 2 * edge)
    height = int(letter_height + 2 * edge + 8)
    base_y = edge + letter_height
    polylines = []
    pen = 0.0
    for i, ch in enumerate(word):
        advance, strokes = LETTERS[ch]
        if i:
            pen += gap
        for line in strokes:
            polylines.append([(edge + (pen + px + slant * py) * letter_height, base_y - py * letter_height)
                              for px, py in line])
        pen += advance
    letters = sd_strokes(polylines, stroke)
    return width, height, layered([
        (moved(grow(letters, 10), 0, 8), (outline[0], outline[1], outline[2], 0.45)),
        (grow(letters, 10), outline),
        (letters, vertical_gradient(top, bottom, edge - stroke, base_y + stroke)),
        (moved(sd_strokes(polylines, stroke * 0.32), -stroke * 0.25, -stroke * 0.35), (255, 255, 255, 0.45)),
    ])


ui = os.path.join(here, "ui")
write_png(os.path.join(ui, "Pill.png"), 300, 100, rounded_rect(300, 100, 50))
write_png(os.path.join(ui, "LongBar.png"), 280, 20, rounded_rect(280, 20, 10))
write_png(os.path.join(ui, "ThickBar.png"), 200, 20, rounded_rect(200, 20, 10))
write_png(os.path.join(ui, "Card.png"), 220, 250, rounded_rect(220, 250, 34))
write_png(os.path.join(ui, "Panel.png"), 240, 160, rounded_rect(240, 160, 30))
write_png(os.path.join(ui, "Sheet.png"), 410, 360, rounded_rect(410, 360, 30))
write_png(os.path.join(ui, "Ring.png"), 96, 96, ring(96, 9))
write_png(os.path.join(ui, "Glow.png"), 128, 128, glow(128))
write_png(os.path.join(ui, "Rays.png"), 256, 256, rays(256))
write_png(os.path.join(ui, "Checker.png"), 160, 32, checker(20, 4, 8))
write_png(os.path.join(ui, "icons", "Coin.png"), 96, 96, coin(96))
write_png(os.path.join(ui, "icons", "Hand.png"), 160, 200, hand())
write_png(os.path.join(ui, "icons", "Bolt.png"), 64, 96, bolt())
write_png(os.path.join(ui, "icons", "Play.png"), 64, 64, play_triangle())
write_png(os.path.join(ui, "icons", "Retry.png"), 96, 96, retry_arrow())
write_png(os.path.join(ui, "icons", "Star.png"), 128, 128, star())
write_png(os.path.join(ui, "icons", "Gear.png"), 96, 96, gear())
write_png(os.path.join(ui, "icons", "GateUp.png"), 128, 128, gate_badge(True))
write_png(os.path.join(ui, "icons", "GateDown.png"), 128, 128, gate_badge(False))
write_png(os.path.join(ui, "Hazard.png"), 256, 32, hazard(256, 32, 16))
for name, word, top, bottom, outline in [
    ("Great", "GREAT!", "#FFF25C", "#FF9500", "#6A1B9A"),
    ("Awesome", "AWESOME!", "#FFC2F0", "#FF3DAE", "#3A1C71"),
    ("Perfect", "PERFECT!", "#B8FFF6", "#1FB6FF", "#14286B"),
]:
    w, h, pixel = notice(word, hex_colour(top), hex_colour(bottom), hex_colour(outline))
    write_png(os.path.join(ui, "notice", name + ".png"), w, h, pixel)
