#!/usr/bin/env python3
"""Draws the Windows front end's icons and writes them as .ico files (16, 24, 32 and 48 pixels,
32-bit with alpha). Standard library only; run it again after changing a drawing:

    python3 app_win32/icons/draw_icons.py app_win32/icons

Each drawing is a list of shapes on a 16 x 16 grid, rasterised with 4 x 4 supersampling.
"""
import math
import struct
import sys
from pathlib import Path

SIZES = (16, 24, 32, 48)
SUB = 4


def rgba(hex_colour, alpha=255):
    v = int(hex_colour.lstrip("#"), 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, alpha)


# --- shapes: each is (inside(x, y) -> bool, colour) in 16-unit coordinates ---------------------
def rect(x0, y0, x1, y1, colour):
    return (lambda x, y: x0 <= x < x1 and y0 <= y < y1), colour


def frame(x0, y0, x1, y1, w, colour):
    inner = (x0 + w, y0 + w, x1 - w, y1 - w)
    return (lambda x, y: x0 <= x < x1 and y0 <= y < y1
            and not (inner[0] <= x < inner[2] and inner[1] <= y < inner[3])), colour


def ellipse(cx, cy, rx, ry, colour):
    return (lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0), colour


def ring(cx, cy, r, w, colour):
    return (lambda x, y: r - w <= math.hypot(x - cx, y - cy) <= r), colour


def polygon(points, colour):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside, colour


def stroke(points, width, colour):
    """A polyline of the given width with round joins and ends."""
    segments = list(zip(points, points[1:]))
    half = width / 2.0

    def inside(x, y):
        for (ax, ay), (bx, by) in segments:
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if math.hypot(x - ax - t * dx, y - ay - t * dy) <= half:
                return True
        return False
    return inside, colour


# --- the drawings ------------------------------------------------------------------------------
INK = rgba("#1f3a5f")


def application():
    # A ledger sheet with an arrow leaving it: tables turned into a file.
    shapes = [rect(1.5, 1.5, 11.5, 14.5, rgba("#f4f1e6")), frame(1.5, 1.5, 11.5, 14.5, 1.0, INK)]
    shapes += [rect(3.5, 4 + 2.5 * i, 9.5, 4.8 + 2.5 * i, rgba("#6a7f99")) for i in range(4)]
    arrow = [(8, 9), (12, 9), (12, 6.5), (15.5, 10.5), (12, 14.5), (12, 12), (8, 12)]
    shapes += [polygon(arrow, rgba("#43a047")), stroke(arrow + [arrow[0]], 0.6, rgba("#1b5e20"))]
    return shapes


def exit_door():
    # An open door with an arrow pointing out of it.
    return [rect(2, 1.5, 9, 14.5, rgba("#a1887f")), frame(2, 1.5, 9, 14.5, 1.0, rgba("#5d4037")),
            ellipse(7.0, 8, 0.7, 0.7, rgba("#4e342e")),
            stroke([(8, 8), (14.5, 8)], 1.8, rgba("#c62828")),
            stroke([(12, 5.5), (14.5, 8), (12, 10.5)], 1.8, rgba("#c62828"))]


def check_mark():
    return [stroke([(2.5, 8.5), (6.5, 12.5), (13.5, 3.5)], 2.6, rgba("#2e7d32"))]


def cancel():
    return [ellipse(8, 8, 6.8, 6.8, rgba("#c62828")),
            stroke([(5.2, 5.2), (10.8, 10.8)], 2.0, rgba("#ffffff")),
            stroke([(10.8, 5.2), (5.2, 10.8)], 2.0, rgba("#ffffff"))]


def help_mark():
    shapes = [ellipse(8, 8, 6.8, 6.8, rgba("#1565c0"))]
    # A question mark: an arc, a short stem and a dot.
    arc = [(8 + 2.4 * math.cos(a), 6 + 2.2 * math.sin(a))
           for a in [math.pi * (1.0 + k / 8.0) for k in range(0, 13)]]
    shapes += [stroke(arc + [(8, 9.5)], 1.6, rgba("#ffffff")), ellipse(8, 12, 1.0, 1.0, rgba("#ffffff"))]
    return shapes


def generate():
    # A text file with lines being written into it.
    sheet = [(3, 1.5), (10, 1.5), (13, 4.5), (13, 14.5), (3, 14.5)]
    shapes = [polygon(sheet, rgba("#ffffff")), stroke(sheet + [sheet[0]], 1.0, rgba("#263238"))]
    shapes += [stroke([(5, 6 + 2.2 * i), ((8 if i == 3 else 11), 6 + 2.2 * i)], 1.2, rgba("#1565c0"))
               for i in range(4)]
    return shapes


def folder():
    back = [(1.5, 3), (6, 3), (7.5, 4.5), (14.5, 4.5), (14.5, 13.5), (1.5, 13.5)]
    front = [(1.5, 13.5), (3.5, 7), (15.5, 7), (13.5, 13.5)]
    return [polygon(back, rgba("#e0a526")), stroke(back + [back[0]], 0.8, rgba("#8d6212")),
            polygon(front, rgba("#ffd267")), stroke(front + [front[0]], 0.8, rgba("#8d6212"))]


DRAWINGS = {
    "ctbgen.ico": application,
    "exit.ico": exit_door,
    "checkmark.ico": check_mark,
    "cancel.ico": cancel,
    "help.ico": help_mark,
    "generate.ico": generate,
    "folder.ico": folder,
}


# --- rasterising and the .ico container --------------------------------------------------------
def render(shapes, size):
    """Rows of (r, g, b, a), top row first."""
    scale = 16.0 / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    x = (px + (sx + 0.5) / SUB) * scale
                    y = (py + (sy + 0.5) / SUB) * scale
                    colour = None
                    for inside, c in shapes:  # later shapes paint over earlier ones
                        if inside(x, y):
                            colour = c
                    if colour:
                        a = colour[3] / 255.0
                        for k in range(3):
                            acc[k] += colour[k] * a
                        acc[3] += a
            n = SUB * SUB
            alpha = acc[3] / n
            if alpha > 0:
                row.append(tuple(int(round(acc[k] / acc[3])) for k in range(3)) + (int(round(alpha * 255)),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def dib(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs.append(data)
    return out + b"".join(blobs)


def main():
    target = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    for name, drawing in DRAWINGS.items():
        shapes = drawing()
        (target / name).write_bytes(ico([(s, dib(render(shapes, s))) for s in SIZES]))


if __name__ == "__main__":
    main()
