#!/usr/bin/env python3
"""Writes the UI's plain pictures (white shapes that images tint): python3 make_pictures.py.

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
