#!/usr/bin/env python3
"""Drives the real program on a virtual display (DISPLAY set by the caller)
as a user would, from the first picture to widths below 1e-30 and back:

  deep_zoom.py PROGRAM RENDERER OUT_DIR WORK JULIA_POINT

1. Brings the view to a client area of 640x480 and reads the first
   picture's options with Copiar.
2. Zooms by 4 with real drags of 160x120 pixels, each centred on the client
   pixel of a point of the set, read from the window that Copiar gives, until
   the width is below 1e-30. Every picture must have detail, and the program
   must answer Copiar at once after each release, while it computes.
3. Copiar there: the renderer, given the copied text, must write exactly the
   copied image, and the screen must show it.
4. Pegar of a view 1,000 digits deep: the screen must show the renderer's
   picture of that text.
5. Ctrl+Z back to the start: every step must show again the picture shown
   there on the way in, and the last one the first picture.
"""
import decimal
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session  # noqa: E402
import view_picture  # noqa: E402

PROGRAM, RENDERER, OUT_DIR, WORK, JULIA_POINT = sys.argv[1:6]
CLIENT_W, CLIENT_H = 640, 480
DRAG_W, DRAG_H = 160, 120
TARGET_WIDTH = decimal.Decimal("1e-30")
MAX_DRAGS = 60
MIN_COLOURS = 20
STRIP_ROWS = 22
ANSWER_SECONDS = 5.0
PICTURE_SECONDS = 60.0
PASTE_DIGITS = 1000

decimal.getcontext().prec = 200
SESSION = session.Session("deep_zoom", WORK, OUT_DIR)
fail, run, shot, save = SESSION.fail, SESSION.run, SESSION.shot, SESSION.save
clipboard, put_clipboard = SESSION.clipboard, SESSION.put_clipboard
client_area = session.client_area


def copy_view(what):
    """Copiar, answered within ANSWER_SECONDS while a picture computes."""
    return SESSION.copy_view(what, ANSWER_SECONDS)


def differing_pixels(a, b):
    if a == b:
        return 0
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


def colours(area):
    """Distinct colours above the palette strip's rows, which alone hold
    more colours than any threshold of detail."""
    above = area[:3 * CLIENT_W * (CLIENT_H - STRIP_ROWS)]
    return len({above[i:i + 3] for i in range(0, len(above), 3)})


def key(keys):
    # Sent as real key presses (XTEST) to the window with the focus, which
    # drive() gives to the program's window: there is no window manager.
    run("xdotool", "key", keys)


def option(text, name):
    tokens = text.split()
    if name not in tokens:
        fail(f"the copied text has no {name}: {text[:300]}")
    return tokens[tokens.index(name) + 1]


def window_of(text):
    values = [decimal.Decimal(v) for v in option(text, "--window").split(",")]
    if len(values) != 4:
        fail(f"the copied text has no window of four numbers: {text[:300]}")
    return values


def width_text(width):
    return f"{width:.2e}"


def wait_for_picture(x0, y0, what, old=None, expected=None, timeout=PICTURE_SECONDS):
    """Waits until the client area shows a new picture (one that differs from
    old and holds still across two screenshots) or exactly expected; returns
    the screenshot and its client area."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        image = shot()
        area = client_area(image, x0, y0)
        if expected is not None:
            if area == expected:
                return image, area
        elif area != old and area == last:
            return image, area
        if time.monotonic() > deadline:
            save(f"{what.replace(' ', '-')}-shot.ppm", image)
            if last is not None and last != area:
                print(f"{what}: the picture changes between screenshots: {differing_pixels(area, last)} pixels")
            if expected is not None:
                fail(f"{what}: the screen still differs in {differing_pixels(area, expected)} pixels from the "
                     f"expected picture after {timeout:.0f} s")
            fail(f"{what}: no new picture on the screen after {timeout:.0f} s")
        last = area
        time.sleep(0.1)


def render(args, path):
    run(RENDERER, *args, "-o", path, timeout=120)
    return view_picture.read_ppm(path)


def png_pixels(path):
    """The image's size and its pixels as 8-bit RGB."""
    size = run("identify", "-format", "%wx%h", path).decode()
    return size, run("convert", path, "-depth", "8", "rgb:-")


def main():
    default = render([], os.path.join(WORK, "default.ppm"))
    open(os.path.join(OUT_DIR, "texts.txt"), "w").close()
    program = subprocess.Popen([PROGRAM], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        drive(program, default)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def drive(program, default):
    window = run("xdotool", "search", "--sync", "--onlyvisible", "--name", " - Vexmira$", timeout=60).split()[0]
    window = window.decode()
    run("xdotool", "windowfocus", "--sync", window, timeout=10)

    # a. The view at 640x480, its first picture and text.
    x0, y0, image = SESSION.place_view(window, default)
    save("first-shot.ppm", image)
    first = client_area(image, x0, y0)
    default_area = client_area(default, 0, 0)
    if first != default_area:
        fail(f"first picture: {differing_pixels(first, default_area)} pixels differ from the renderer's")
    text = copy_view("first picture")
    print(f"first picture: {text}")

    # b. Drags of x4 centred on a point of the set.
    # The point must lie on the set of the C computed with: the floats of
    # the first text's C, taken exactly.
    exact_c = [str(decimal.Decimal(struct.unpack("f", struct.pack("f", float(v)))[0]))
               for v in option(text, "--c").split(",")]
    point = run(JULIA_POINT, *exact_c, "80").decode().strip().split(",")
    px, py = (decimal.Decimal(v) for v in point)
    pictures = [first]  # the client area at each step of the history
    texts = [text]
    width = None
    for drag in range(1, MAX_DRAGS + 1):
        x_min, x_max, y_min, y_max = window_of(text)
        cx = int(((px - x_min) / (x_max - x_min) * CLIENT_W).to_integral_value())
        cy = int(((y_max - py) / (y_max - y_min) * CLIENT_H).to_integral_value())
        if not (DRAG_W // 2 <= cx <= CLIENT_W - DRAG_W // 2 and DRAG_H // 2 <= cy <= CLIENT_H - DRAG_H // 2):
            fail(f"drag {drag}: the point of the set is at client pixel ({cx}, {cy}), too near the edge of the "
                 f"window {x_min},{x_max},{y_min},{y_max}")
        left, top = x0 + cx - DRAG_W // 2, y0 + cy - DRAG_H // 2
        run("xdotool", "mousemove", str(left), str(top), "mousedown", "1")
        run("xdotool", "mousemove", str(left + DRAG_W // 2), str(top + DRAG_H // 3))
        run("xdotool", "mousemove", str(left + DRAG_W), str(top + DRAG_H), "mouseup", "1")
        # Copiar gives the text of the picture shown: it must answer at once
        # while the new picture computes, and change once it is shown.
        released = time.monotonic()
        deadline = released + PICTURE_SECONDS
        while (text := copy_view(f"drag {drag}")) == texts[-1]:
            if time.monotonic() > deadline:
                fail(f"drag {drag}: Copiar still gives the old view after {PICTURE_SECONDS:.0f} s")
            time.sleep(0.1)
        shown_after = time.monotonic() - released
        image, area = wait_for_picture(x0, y0, f"drag {drag}", old=pictures[-1])
        count = colours(area)
        x_min, x_max, _, _ = window_of(text)
        width = x_max - x_min
        if count <= MIN_COLOURS:
            save(f"drag-{drag}-shot.ppm", image)
            fail(f"drag {drag} (width {width_text(width)}): only {count} colours in the picture")
        with open(os.path.join(OUT_DIR, "texts.txt"), "a") as f:
            f.write(text + "\n")
        # The time to the picture is rough: Copiar is asked about every 0.1 s.
        print(f"drag {drag}: width {width_text(width)}, {count} colours, "
              f"{'deep' if '--precision deep' in text else 'single'}, shown within {shown_after:.2f} s")
        pictures.append(area)
        texts.append(text)
        if width < TARGET_WIDTH:
            break
    else:
        fail(f"the width is still {width_text(width)} after {MAX_DRAGS} drags")
    save("deepest-shot.ppm", image)
    zoomed = time.monotonic()

    # c. Copiar there; the renderer gives the same picture from the text.
    text = copy_view("the deepest view")
    if text != texts[-1]:
        fail("Copiar gave another text for the same view:\n" + texts[-1] + "\n" + text)
    with open(os.path.join(OUT_DIR, "copied.png"), "wb") as f:
        f.write(clipboard("image/png"))
    copied_size, copied = png_pixels(os.path.join(OUT_DIR, "copied.png"))
    # As a user would: vexmira-render $(xclip -selection clipboard -o) -o copy.png
    run(RENDERER, *text.split(), "-o", os.path.join(OUT_DIR, "copy.png"), timeout=120)
    rendered_size, rendered = png_pixels(os.path.join(OUT_DIR, "copy.png"))
    if copied_size != rendered_size:
        fail(f"the copied image is {copied_size}, the renderer's picture of the copied text {rendered_size}")
    if copied != rendered:
        fail(f"the copied image and the renderer's picture of the copied text differ in "
             f"{differing_pixels(copied, rendered)} pixels (copied.png and copy.png in {OUT_DIR})")
    deepest = render(text.split(), os.path.join(WORK, "deepest.ppm"))
    deepest_area = client_area(deepest, 0, 0)
    if pictures[-1] != deepest_area:
        fail(f"the deepest picture: {differing_pixels(pictures[-1], deepest_area)} pixels on the screen differ "
             f"from the renderer's")

    # d. Pegar of a view 1,000 digits deep.
    point = run(JULIA_POINT, "0.36", "0.1", str(PASTE_DIGITS)).decode().strip()
    pasted = f"--grid 640x480 --c 0.36,0.1 --center {point} --width 1e-{PASTE_DIGITS}"
    expected = render(pasted.split() + ["--precision", "deep"], os.path.join(WORK, "pasted.ppm"))
    put_clipboard(pasted)
    key("ctrl+v")
    image, area = wait_for_picture(x0, y0, "Pegar", expected=client_area(expected, 0, 0))
    save("pasted-shot.ppm", image)
    print(f"Pegar: the view 1e-{PASTE_DIGITS} wide shows the renderer's picture")

    pasted_at = time.monotonic()

    # e. Ctrl+Z back to the first picture, each step the picture seen there.
    pictures.append(area)
    for step in range(len(pictures) - 2, -1, -1):
        key("ctrl+z")
        what = f"Ctrl+Z {len(pictures) - 1 - step} of {len(pictures) - 1}"
        image, area = wait_for_picture(x0, y0, what, expected=pictures[step])
    save("undone-shot.ppm", image)
    if area != first:
        fail("Ctrl+Z all the way back did not give the first picture")
    text = copy_view("after the last Ctrl+Z")
    if text != texts[0]:
        fail("after the last Ctrl+Z Copiar gives another view than the first:\n" + texts[0] + "\n" + text)
    if program.poll() is not None:
        fail(f"the program ended with status {program.returncode}")
    print(f"{len(texts) - 1} drags to width {width_text(width)} in {zoomed - SESSION.started:.0f} s, the renderer's "
          f"check and Pegar 1e-{PASTE_DIGITS} in {pasted_at - zoomed:.0f} s, {len(pictures) - 1} Ctrl+Z in "
          f"{time.monotonic() - pasted_at:.0f} s")


main()
