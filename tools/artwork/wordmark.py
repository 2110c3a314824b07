#!/usr/bin/env python3
"""Writes the product wordmark (resources/TavrinQ7sWordmark.svg): monoline lettering
"TavrinQ7s" with round ends, as filled outlines in one non-zero path."""
import math
import sys

VIEW_W, VIEW_H = 644.39, 210.72
STROKE = 22.0
FILL = "#f1f2f2"


def arc(cx, cy, r, a0, a1, steps=24):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


# Letters on a grid with baseline 180, x-height top 75, cap top 30; (advance, polylines, dots).
LETTERS = [
    (80, [[(0, 30), (80, 30)], [(40, 30), (40, 180)]], []),
    (84, [arc(40, 137.5, 40, 0, 360, 40), [(80, 75), (80, 180)]], []),
    (80, [[(0, 75), (40, 180), (80, 75)]], []),
    (48, [[(0, 75), (0, 180)], arc(45, 122, 45, 180, 270, 12)], []),
    (0, [[(0, 85), (0, 180)]], [(0, 42, 14)]),
    (70, [[(0, 75), (0, 180)], arc(35, 112, 35, 180, 360, 20) + [(70, 180)]], []),
    (150, [arc(75, 105, 70, 0, 360, 48), [(100, 140), (150, 185)]], []),
    (85, [[(0, 30), (85, 30), (30, 180)]], []),
    (62, [arc(31, 101.25, 26.25, -30, -270, 20) + arc(31, 153.75, 26.25, -90, 150, 20)], []),
]
GAP = 34.0


def polygon_area(points):
    return 0.5 * sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))


def oriented(points):
    return points if polygon_area(points) > 0 else list(reversed(points))


def disc(x, y, r, n=28):
    return oriented([(x + r * math.cos(2 * math.pi * i / n), y + r * math.sin(2 * math.pi * i / n)) for i in range(n)])


def stroke_outlines(polyline):
    half = STROKE / 2
    shapes = [disc(x, y, half) for x, y in polyline]
    for (x0, y0), (x1, y1) in zip(polyline, polyline[1:]):
        length = math.hypot(x1 - x0, y1 - y0)
        if length == 0:
            continue
        nx, ny = -(y1 - y0) / length * half, (x1 - x0) / length * half
        shapes.append(oriented([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]))
    return shapes


def main(out_path):
    shapes, x = [], 0.0
    for advance, lines, dots in LETTERS:
        for line in lines:
            shapes += [[(px + x, py) for px, py in s] for s in stroke_outlines(line)]
        for dx, dy, r in dots:
            shapes.append([(px + x, py) for px, py in disc(dx, dy, r)])
        x += advance + GAP
    xs = [p[0] for s in shapes for p in s]
    ys = [p[1] for s in shapes for p in s]
    scale = min((VIEW_W - 20) / (max(xs) - min(xs)), (VIEW_H - 20) / (max(ys) - min(ys)))
    ox = (VIEW_W - (max(xs) - min(xs)) * scale) / 2 - min(xs) * scale
    oy = (VIEW_H - (max(ys) - min(ys)) * scale) / 2 - min(ys) * scale
    d = " ".join("M" + " L".join(f"{px * scale + ox:.2f},{py * scale + oy:.2f}" for px, py in s) + " Z" for s in shapes)
    with open(out_path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {VIEW_W} {VIEW_H}">\n'
                f'  <path fill="{FILL}" fill-rule="nonzero" d="{d}"/>\n</svg>\n')


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/TavrinQ7sWordmark.svg")
