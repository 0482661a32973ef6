#!/usr/bin/env python3
"""Draws the pictures and makes the sounds of the maze, scene3d and arcade examples, beside their
game.json. Only Python's own modules are used (the demo's Canvas writes the PNGs); the files are
committed too, so packing an example does not need Python.
"""
import math
import os
import random
import struct
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "demo"))
from make_pictures import Canvas  # noqa: E402


def save(canvas, folder, name):
    canvas.save(os.path.join(HERE, folder, name))


def maze():
    wall = Canvas(32, 32, (70, 80, 110, 255))
    wall.rect(0, 0, 32, 2, (120, 130, 170, 255))
    wall.rect(0, 0, 2, 32, (120, 130, 170, 255))
    save(wall, "maze", "wall.png")
    player = Canvas(32, 32)
    player.ellipse(16, 16, 13, 13, (240, 200, 40, 255))
    player.ellipse(20, 12, 3, 3, (30, 30, 30, 255))
    save(player, "maze", "player.png")
    gem = Canvas(32, 32)
    gem.ellipse(16, 16, 7, 9, (220, 60, 220, 255))
    gem.ellipse(14, 12, 2, 3, (255, 200, 255, 255))
    save(gem, "maze", "gem.png")
    exit_ = Canvas(32, 32, (30, 150, 70, 255))
    exit_.rect(6, 6, 20, 20, (20, 90, 40, 255))
    save(exit_, "maze", "exit.png")


def scene3d():
    floor = Canvas(64, 64)
    for y in range(64):
        for x in range(64):
            light = (x // 16 + y // 16) % 2
            floor.set(x, y, (190, 190, 170, 255) if light else (70, 110, 70, 255))
    save(floor, "scene3d", "floor.png")
    crate = Canvas(32, 32, (90, 60, 25, 255))
    crate.rect(3, 3, 26, 26, (160, 110, 50, 255))
    for i in range(3, 29):
        crate.set(i, i, (90, 60, 25, 255))
        crate.set(31 - i, i, (90, 60, 25, 255))
    save(crate, "scene3d", "crate.png")


def arcade():
    ship = Canvas(24, 24)
    for y in range(4, 22):
        half = (y - 4) * 11 // 18
        ship.rect(12 - half, y, 2 * half, 1, (90, 200, 250, 255))
    ship.rect(10, 14, 4, 6, (250, 250, 250, 255))
    save(ship, "arcade", "ship.png")
    rock = Canvas(24, 24)
    rock.ellipse(12, 12, 11, 10, (140, 110, 90, 255))
    rock.ellipse(8, 9, 3, 3, (100, 80, 60, 255))
    rock.ellipse(15, 15, 2, 2, (100, 80, 60, 255))
    save(rock, "arcade", "rock.png")
    shot = Canvas(4, 12, (255, 240, 120, 255))
    save(shot, "arcade", "shot.png")
    sky = Canvas(64, 64, (5, 5, 25, 255))
    stars = random.Random(7)
    for _ in range(12):
        sky.set(stars.randrange(64), stars.randrange(64), (200, 200, 255, 255))
    save(sky, "arcade", "sky.png")
    write_sound("shot.wav", 0.12, lambda t: square(1200 - 6000 * t, t) * (1 - t / 0.12))
    noise = random.Random(3)
    write_sound("boom.wav", 0.45, lambda t: (noise.random() * 2 - 1) * (1 - t / 0.45) ** 2)
    write_sound("hit.wav", 0.3, lambda t: square(220 - 300 * t, t) * (1 - t / 0.3))


def square(frequency, t):
    return 0.5 if math.sin(2 * math.pi * frequency * t) >= 0 else -0.5


def write_sound(name, seconds, sample, rate=11025):
    """An 8-bit mono WAV of sample(t) for t from 0 to seconds, -1..1."""
    frames = bytes(int(max(-1, min(1, sample(i / rate))) * 100 + 128)
                   for i in range(int(seconds * rate)))
    with wave.open(os.path.join(HERE, "arcade", name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(1)
        out.setframerate(rate)
        out.writeframes(frames)


if __name__ == "__main__":
    maze()
    scene3d()
    arcade()
