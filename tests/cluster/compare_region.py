#!/usr/bin/env python3
"""compare_region.py locate SHOT.ppm
      prints "x y width height" of the picture on the page's black ground
compare_region.py compare SHOT.ppm X Y SAME.ppm OTHER.ppm
      compares the region of the screenshot at (X, Y) with the renderer's
      picture of the same view (SAME) and with one of another view (OTHER),
      by their mean difference per channel. The page draws a level scaled by
      the browser, so the pictures are close, not equal; the other view must
      be much further off.
"""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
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
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def mean_difference(shot, x0, y0, picture, block=8):
    """The mean difference per channel of the means of block x block
    squares: the browser scales the level it draws, which moves fine detail
    by a pixel here and there but keeps the colours of every area."""
    sw, sh, sdata = shot
    w, h, data = picture
    if x0 < 0 or y0 < 0 or x0 + w > sw or y0 + h > sh:
        raise SystemExit(f"FAIL: the drawn picture {w}x{h} at {x0},{y0} is not within the screenshot {sw}x{sh}")
    total, count = 0.0, 0
    for by in range(0, h - block + 1, block):
        for bx in range(0, w - block + 1, block):
            sums = [0] * 6
            for y in range(by, by + block):
                i = 3 * ((y0 + y) * sw + x0 + bx)
                j = 3 * (y * w + bx)
                row, ref = sdata[i:i + 3 * block], data[j:j + 3 * block]
                for k in range(3):
                    sums[k] += sum(row[k::3])
                    sums[3 + k] += sum(ref[k::3])
            total += sum(abs(sums[k] - sums[3 + k]) for k in range(3)) / (block * block)
            count += 3
    return total / count


def locate(shot):
    """The rows, then the columns, that are mostly not black: the picture."""
    w, h, data = shot

    def lit(x, y):
        i = 3 * (y * w + x)
        return data[i] + data[i + 1] + data[i + 2] > 0

    rows = [y for y in range(h) if sum(lit(x, y) for x in range(0, w, 2)) > w // 4]
    if not rows:
        raise SystemExit("FAIL: no picture on the page")
    y0 = rows[0]
    y1 = y0
    while y1 + 1 < h and y1 + 1 in rows:
        y1 += 1
    columns = [x for x in range(w) if sum(lit(x, y) for y in range(y0, y1 + 1, 2)) > (y1 - y0) // 4]
    return columns[0], y0, columns[-1] - columns[0] + 1, y1 - y0 + 1


def main():
    shot = read_ppm(sys.argv[2])
    if sys.argv[1] == "locate":
        print(*locate(shot))
        return
    x0, y0 = int(sys.argv[3]), int(sys.argv[4])
    same = mean_difference(shot, x0, y0, read_ppm(sys.argv[5]))
    other = mean_difference(shot, x0, y0, read_ppm(sys.argv[6]))
    print(f"mean difference per channel: {same:.2f} from the same view, {other:.2f} from another")
    if same > 6 or other < 3 * same:
        raise SystemExit("FAIL: the page does not show the picture of its view")
    print("1 passed, 0 failed")


main()
