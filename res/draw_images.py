#!/usr/bin/env python3
"""Writes the toolbar strip and the window icons as XPM files, and the theme
icon as PNG files for the desktop's icon theme.

The images are committed; run this again only after changing the art.
"""
import math
import os
import struct
import zlib

COLOURS = {
    '.': 'None', 'k': '#000000', 'w': '#FFFFFF', 'g': '#808080', 'l': '#C0C0C0',
    'y': '#FFFF00', 'o': '#808000', 'b': '#0000FF', 'n': '#000080', 'r': '#FF0000',
    'm': '#800000', 'c': '#00FFFF', 't': '#008080', 'e': '#008000', 'p': '#800080',
    'f': '#FF00FF',
}

NEW = """
................
..kkkkkkkk......
..kwwwwwwkk.....
..kwwwwwwkwk....
..kwwwwwwkkkk...
..kwwwwwwwwwk...
..kwwwwwwwwwk...
..kwwwwwwwwwk...
..kwwwwwwwwwk...
..kwwwwwwwwwk...
..kwwwwwwwwwk...
..kwwwwwwwwwk...
..kwwwwwwwwwk...
..kkkkkkkkkkk...
................
"""

OPEN = """
................
................
..........kkk...
.........k...k.k
..............kk
.kkk.........kkk
kyyykkkkkkk.....
kyyyyyyyyyk.....
kyyykkkkkkkkkk..
kyykoooooooook..
kykoooooooook...
kkoooooooook....
kkkkkkkkkkk.....
................
................
"""

SAVE = """
................
.kkkkkkkkkkkkkk.
.knkwwwwwwwwknk.
.knkwwwwwwwwkkk.
.knkwwwwwwwwknk.
.knkwwwwwwwwknk.
.knnkkkkkkkknnk.
.knnnnnnnnnnnnk.
.knnkkkkkkkknnk.
.knnklllllllknk.
.knnklkklllllnk.
.knnklkklllllnk.
.knnklkklllllnk.
..kkkkkkkkkkkkk.
................
"""

CUT = """
................
....k.....k.....
....k.....k.....
....k.....k.....
....kk...kk.....
.....k...k......
.....kk.kk......
......kkk.......
.......k........
......bkb.......
....bbb.bbb.....
...b..b.b..b....
...b..b.b..b....
...b..b.b..b....
....bb...bb.....
"""

COPY = """
................
kkkkkk..........
kwwwwkk.........
kwkkwkwk........
kwwwwkkkkkkk....
kwkkkkwwwwwkk...
kwwwwkwkkkwkwk..
kwkkkkwwwwwkkkk.
kwwwwkwkkkkkwwk.
kkkkkkwwwwwwwwk.
.....kwkkkkkkwk.
.....kwwwwwwwwk.
.....kwkkkkkkwk.
.....kwwwwwwwwk.
.....kkkkkkkkkk.
"""

PASTE = """
................
....kkkk........
.kkkkyykkkkk....
kooklkklkook....
kokllllllkok....
kokkkkkkkkok....
kookwwwwwwkkkkk.
kookwkkkkwkwwwk.
kookwwwwwwkwkwk.
kookwkkkkwkwwwk.
kookwwwwwwkwkwk.
kookwkkkkwkwwwk.
kookwwwwwwkkkkk.
.kkkkkkkkkk.....
................
"""

PRINT = """
................
....kkkkkkkkk...
...kwwwwwwwwk...
...kwkkkkkwk....
..kwwwwwwwwk....
..kwkkkkkwk.kkk.
.kkkkkkkkkkkllk.
kllllllllllllk..
kllllllllleell..
kllllllllllllk..
kkkkkkkkkkkkkk..
kllllllllllllk..
.kllllllllllk...
..kkkkkkkkkk....
................
"""

ABOUT = """
................
.....nnnnnn.....
....nbbbbbbn....
...nbbwwwwbbn...
...nbww..wwbn...
...nbbbb.wwbn...
....nbbbwwbn....
.....nbwwbn.....
.....nbwwbn.....
......nbbn......
......nbbn......
.....nbwwbn.....
.....nbwwbn.....
......nnnn......
................
"""


def rows(art, width, height):
    lines = [line for line in art.strip('\n').split('\n')]
    assert len(lines) == height, (len(lines), art)
    for line in lines:
        assert len(line) == width, (len(line), line)
    return lines


def write_xpm(path, name, lines):
    used = sorted({ch for line in lines for ch in line})
    with open(path, 'w') as out:
        out.write('/* XPM */\n')
        out.write(f'static const char* {name}[] = {{\n')
        out.write(f'"{len(lines[0])} {len(lines)} {len(used)} 1",\n')
        for ch in used:
            out.write(f'"{ch} c {COLOURS[ch]}",\n')
        out.write(',\n'.join(f'"{line}"' for line in lines))
        out.write('\n};\n')


def julia_colour(x, y):
    # The filled Julia set of the program's default constant, in the
    # 16-colour palette: escape steps pick a shade, points inside are white.
    shades = 'nbtcegop'
    step = 0
    while step < 60 and x * x + y * y < 100:
        x, y = x * x - y * y + 0.36, 2 * x * y + 0.1
        step += 1
    if step == 60:
        return 'w'
    if step < 2:
        return 'k'
    return shades[min(step - 2, len(shades) - 1)]


def julia_icon(size):
    """Rows of colour keys: the window icons."""
    return [''.join(julia_colour(-1.8 + 3.6 * (col + 0.5) / size, 1.5 - 3.0 * (row + 0.5) / size)
                    for col in range(size)) for row in range(size)]


# The theme icon: the filled Julia set of C = -1 (its bulbs stay apart even
# at 16 pixels, where the program's default constant gives a dust), turned
# to lie along the diagonal, on a transparent background. Points inside are
# light blue; points that escape only after EDGE_STEPS steps or more lie
# close to the set and draw its dark outline; the rest is transparent.
ICON_C = (-1.0, 0.0)
ICON_HALF_WIDTH = 1.3
ICON_ANGLE = math.pi / 4
ICON_STEPS = 150
EDGE_STEPS = 8
ICON_INSIDE = (114, 159, 207)
ICON_EDGE = (32, 74, 135)


def icon_sample(u, v):
    cos, sin = math.cos(ICON_ANGLE), math.sin(ICON_ANGLE)
    x, y = cos * u + sin * v, -sin * u + cos * v
    for step in range(ICON_STEPS):
        if x * x + y * y > 100:
            return ICON_EDGE if step >= EDGE_STEPS else None
        x, y = x * x - y * y + ICON_C[0], 2 * x * y + ICON_C[1]
    return ICON_INSIDE


def theme_icon(size, samples):
    """Rows of RGBA pixels; samples x samples points per pixel give the
    coverage (alpha) and the mean colour of the covered part."""
    lines = []
    half = ICON_HALF_WIDTH
    for row in range(size):
        line = []
        for col in range(size):
            total, covered = [0, 0, 0], 0
            for sy in range(samples):
                for sx in range(samples):
                    u = -half + 2 * half * (col + (sx + 0.5) / samples) / size
                    v = half - 2 * half * (row + (sy + 0.5) / samples) / size
                    colour = icon_sample(u, v)
                    if colour is None:
                        continue
                    covered += 1
                    total = [t + part for t, part in zip(total, colour)]
            if covered == 0:
                line.append((0, 0, 0, 0))
            else:
                line.append(tuple((t + covered // 2) // covered for t in total) +
                            ((255 * covered + samples * samples // 2) // (samples * samples),))
        lines.append(line)
    return lines


def rgb(key):
    value = COLOURS[key]
    return tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))


def write_png(path, pixels):
    # 8-bit RGBA, no filter; zlib keeps the flat areas small.
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    raw = b''.join(b'\0' + bytes(part for pixel in line for part in pixel) for line in pixels)
    header = struct.pack('>IIBBBBB', len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) +
                  chunk(b'IEND', b''))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    images = [NEW, OPEN, SAVE, CUT, COPY, PASTE, PRINT, ABOUT]
    strip = [''] * 15
    for art in images:
        for i, line in enumerate(rows(art, 16, 15)):
            strip[i] += line
    write_xpm(os.path.join(here, 'toolbar.xpm'), 'toolbar', strip)
    for size in (16, 32):
        write_xpm(os.path.join(here, f'vexmira-{size}.xpm'), f'vexmira_{size}', julia_icon(size))
    # The theme icons, named after the application id when installed.
    os.makedirs(os.path.join(here, 'icons'), exist_ok=True)
    for size in (16, 32, 48, 64, 128, 256):
        pixels = theme_icon(size, samples=6 if size <= 32 else 4)
        write_png(os.path.join(here, 'icons', f'vexmira-{size}.png'), pixels)


if __name__ == '__main__':
    main()
