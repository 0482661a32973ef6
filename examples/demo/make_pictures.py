#!/usr/bin/env python3
"""Draws the demo's pictures and writes them as PNG files beside this script.

Only zlib and struct are used, so any Python 3 will do. The PNGs are committed too:
packing the demo does not need Python.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    """An RGBA picture, transparent to begin with."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x, y, w, h, colour):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.set(i, j, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        """Fills the ellipse centred on the pixel centre (cx, cy)."""
        for j in range(self.height):
            for i in range(self.width):
                dx = (i + 0.5 - cx) / max(rx, 0.5)
                dy = (j + 0.5 - cy) / max(ry, 0.5)
                if dx * dx + dy * dy <= 1:
                    self.set(i, j, colour)

    def save(self, name):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        rows = b"".join(b"\0" + bytes(c for px in row for c in px) for row in self.pixels)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
               chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(png)


def player(frame):
    """A blue blob walking: its feet swing forward and back over four frames."""
    c = Canvas(24, 24)
    swing = (0, 2, 0, -2)[frame]
    c.rect(6 + swing, 19, 5, 4, (30, 30, 90, 255))
    c.rect(13 - swing, 19, 5, 4, (30, 30, 90, 255))
    c.ellipse(12, 11, 9, 9, (40, 90, 220, 255))
    c.ellipse(12, 9, 6, 5, (90, 150, 255, 255))
    for eye in (9, 15):
        c.rect(eye - 1, 7, 3, 4, (255, 255, 255, 255))
        c.rect(eye, 8 + frame % 2, 1, 2, (0, 0, 0, 255))
    return c


def enemy(frame):
    """A red spiky ball whose spikes flicker between straight and diagonal."""
    c = Canvas(24, 24)
    spike = (120, 0, 0, 255)
    directions = ((0, -1), (0, 1), (-1, 0), (1, 0)) if frame == 0 else \
        ((-1, -1), (1, -1), (-1, 1), (1, 1))
    for k in range(2, 12):
        for dx, dy in directions:
            c.set(12 + dx * k - (dx > 0), 12 + dy * k - (dy > 0), spike)
    c.ellipse(12, 12, 7, 7, (220, 40, 40, 255))
    c.rect(8, 9, 3, 3, (255, 230, 0, 255))
    c.rect(13, 9, 3, 3, (255, 230, 0, 255))
    c.rect(9, 15, 6, 2, (60, 0, 0, 255))
    return c


def coin(frame):
    """A gold coin turning about its upright axis."""
    c = Canvas(16, 16)
    half = (7, 5, 2.5, 5)[frame]
    c.ellipse(8, 8, half, 7, (170, 120, 0, 255))
    c.ellipse(8, 8, max(half - 1.5, 0.5), 5.5, (255, 210, 40, 255))
    return c


def wall():
    """Two rows of bricks with light mortar between them."""
    c = Canvas(32, 32, (200, 190, 170, 255))
    for row in range(4):
        shift = 8 if row % 2 else 0
        for col in range(-1, 3):
            x = col * 16 + shift
            c.rect(x + 1, row * 8 + 1, 14, 6, (150, 70, 50, 255))
            c.rect(x + 1, row * 8 + 1, 14, 1, (180, 95, 70, 255))
    return c


def grass():
    """Green ground with darker blades scattered over it, seamless when tiled."""
    c = Canvas(32, 32, (70, 150, 60, 255))
    seed = 12345
    for _ in range(40):
        seed = (seed * 1103515245 + 12345) % 2**31
        x, y = seed % 32, (seed // 32) % 32
        c.set(x, y, (50, 120, 45, 255))
        c.set(x, (y + 1) % 32, (50, 120, 45, 255))
        c.set((x + 1) % 32, y, (100, 180, 80, 255))
    return c


if __name__ == "__main__":
    for i in range(4):
        player(i).save("player%d.png" % i)
        coin(i).save("coin%d.png" % i)
    for i in range(2):
        enemy(i).save("enemy%d.png" % i)
    wall().save("wall.png")
    grass().save("grass.png")
