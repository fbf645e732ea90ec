#!/usr/bin/env python3
"""Draws the Tallyvane icon (four tally strokes crossed by a vane-like strike on a
rounded teal tile) and writes icon.ico with PNG images 32, 16, 24, 48, 64, 256 px.

Standard library only, so a fresh machine can redraw it: python3 icons/draw_icon.py
"""
import math
import pathlib
import struct
import zlib

SIZES = (32, 16, 24, 48, 64, 256)
SUPERSAMPLE = 4

TOP = (0x21, 0x7a, 0x94)
BOTTOM = (0x12, 0x3c, 0x55)
STROKE = (0xf4, 0xf7, 0xf8)
STRIKE = (0xf2, 0xb1, 0x34)

# Capsules in unit coordinates: (x0, y0, x1, y1, half width, colour), painted in order.
TALLY = [(x, 0.24, x, 0.76, 0.045, STROKE) for x in (0.29, 0.41, 0.53, 0.65)]
CROSS = [(0.19, 0.70, 0.81, 0.30, 0.05, STRIKE)]
SHAPES = TALLY + CROSS


def segment_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


def inside_tile(px, py, radius=0.2, margin=0.03):
    lo, hi = margin + radius, 1.0 - margin - radius
    cx, cy = min(max(px, lo), hi), min(max(py, lo), hi)
    return math.hypot(px - cx, py - cy) <= radius


def sample(px, py):
    if not inside_tile(px, py):
        return (0, 0, 0, 0)
    t = py
    colour = tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))
    for x0, y0, x1, y1, half, paint in SHAPES:
        if segment_distance(px, py, x0, y0, x1, y1) <= half:
            colour = paint
    return colour + (255,)


def render(size):
    rows = []
    n = SUPERSAMPLE
    for y in range(size):
        row = bytearray()
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = sample((x + (sx + 0.5) / n) / size, (y + (sy + 0.5) / n) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3]
            if alpha == 0:
                row += bytes(4)
            else:
                row += bytes((round(acc[0] / alpha), round(acc[1] / alpha), round(acc[2] / alpha),
                              round(alpha / (n * n))))
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    images = [(size, png(size, render(size))) for size in SIZES]
    target = pathlib.Path(__file__).with_name("icon.ico")
    target.write_bytes(ico(images))


if __name__ == "__main__":
    main()
