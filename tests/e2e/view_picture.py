#!/usr/bin/env python3
"""Finds the picture of the view in a screenshot and compares it with the
headless renderer's picture of the same state.

  view_picture.py locate SHOT.ppm RENDER.ppm
      prints "x y width height" of the view's client area on the screen
  view_picture.py compare SHOT.ppm X Y RENDER.ppm
      compares the 640x480 client area at (X, Y) with the renderer's picture;
      prints the number of pixels that differ

A 640x480 client area shows grid point (i, j) at (i, 480 - j): the
renderer's image of 641x481 points without its last column and row.
"""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def pixel(image, x, y):
    width, _, data = image
    i = 3 * (y * width + x)
    return data[i:i + 3]


def locate(shot, render):
    width, height, _ = shot
    render_width, render_height, _ = render
    corner = pixel(render, 0, 0)  # the top left of the picture
    strip = pixel(render, 0, render_height - 2)  # the lowest visible row of the strip
    for y in range(height - 10):
        for x in range(width - 10):
            if pixel(shot, x, y) != corner:
                continue
            if all(pixel(shot, x + d, y) == corner and pixel(shot, x, y + d) == corner for d in range(10)):
                right = max(r for r in range(x, width) if pixel(shot, r, y) == corner)
                bottom = max(b for b in range(y, height) if pixel(shot, x, b) == strip)
                return x, y, right - x + 1, bottom - y + 1
    return None


def compare(shot, x0, y0, render, width=640, height=480):
    return sum(
        1
        for y in range(height)
        for x in range(width)
        if pixel(shot, x0 + x, y0 + y) != pixel(render, x, y)
    )


def main():
    if sys.argv[1] == "locate":
        found = locate(read_ppm(sys.argv[2]), read_ppm(sys.argv[3]))
        if found is None:
            return 1
        print(*found)
    else:
        # An optional width and height compare a larger client area.
        size = [int(n) for n in sys.argv[6:8]] or [640, 480]
        print(compare(read_ppm(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), read_ppm(sys.argv[5]), *size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
