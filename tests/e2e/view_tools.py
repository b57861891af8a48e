#!/usr/bin/env python3
"""Drives the real program on a virtual display (DISPLAY set by the caller)
as a user would, through the commands of the view's third round:

  view_tools.py PROGRAM RENDERER OUT_DIR WORK [JULIA_POINT, unused]

1. A window mirrored left to right (Pegar of --window 1.8,-1.8,-1.2,1.2)
   and a real drag from (200, 150) to (400, 300): the screen must show the
   renderer's picture of that drag, and that picture must be the band's
   content the right way up, not upside down.
2. Deshacer and Rehacer through the last 16 steps of slow pictures: each
   must show again, exactly, the picture shown at that step; the time from
   the key to the picture on the screen is printed (a figure, not a limit).
3. The window enlarged to 1590x980 and "Presentación preliminar" zoomed in:
   each grid point fills its cell, no lattice of dots with paper between.
4. "Rejilla del tamaño de la ventana": Copiar then gives the client area's
   size as the grid, and the screen shows the renderer's picture of the
   copied text pixel for pixel.
5. F11 fills the screen, "Teclas y ratón..." opens its table, Esc leaves
   fullscreen.
Screenshots go to OUT_DIR.
"""
import ctypes
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session  # noqa: E402
import view_picture  # noqa: E402

PROGRAM, RENDERER, OUT_DIR, WORK = sys.argv[1:5]
CLIENT_W, CLIENT_H = 640, 480
PICTURE_SECONDS = 60.0
# Slow pictures, so that a step computed again could not pass for a kept one:
# many of the rabbit's points run to the limit. The window is centred on a
# point of its boundary (z -> ±sqrt(z - C) iterated backwards), where every
# zoom shows a new picture.
def slow_view():
    import cmath
    c = complex(-0.123, 0.745)
    z = 1
    for k in range(80):
        z = cmath.sqrt(z - c) * (1 if k % 3 else -1)
    return f"--grid 640x480 --c -0.123,0.745 --max-iter 800 --center {z.real:.9f},{z.imag:.9f} --width 1.8"
UNDO_STEPS = 16

SESSION = session.Session("view_tools", WORK, OUT_DIR)
fail, run, put_clipboard = SESSION.fail, SESSION.run, SESSION.put_clipboard


def shot(name=None):
    """A screenshot, kept in OUT_DIR as name when given."""
    image = SESSION.shot()
    if name:
        SESSION.save(name, image)
    return image


def clipboard():
    return SESSION.clipboard(check=False).decode()


def copy_view():
    return SESSION.copy_view("Copiar", PICTURE_SECONDS)


# The screen read through Xlib directly: a grab of the client area takes a
# few milliseconds, where a screenshot with import takes a large part of a
# second, too slow to time a picture that should come within 50 ms.
class XImageFuncs(ctypes.Structure):
    _fields_ = [(name, ctypes.c_void_p) for name in
                ("create_image", "destroy_image", "get_pixel", "put_pixel", "sub_image", "add_pixel")]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("f", XImageFuncs)]


class Screen:
    def __init__(self):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            fail("cannot open the display")
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]

    def key(self, keys):
        """Presses and releases keys ("ctrl+z") through XTEST, as xdotool
        does, without starting a process."""
        codes = [self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(
            {"ctrl": "Control_L"}.get(name, name).encode())) for name in keys.split("+")]
        for code in codes:
            self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        for code in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)

    def grab(self, x, y, width, height):
        """The rectangle's pixels, row by row, 4 bytes each."""
        image = self.x11.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            fail("XGetImage failed")
        line = image.contents.bytes_per_line
        data = ctypes.string_at(image.contents.data, line * height)
        destroy = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(XImage))(image.contents.f.destroy_image)
        destroy(image)
        if line != 4 * width:
            data = b"".join(data[y * line:y * line + 4 * width] for y in range(height))
        return data


def key(keys):
    run("xdotool", "key", keys)


def wait_until(what, condition, timeout=PICTURE_SECONDS):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            shot(what.replace(" ", "-") + "-failed.ppm")
            fail(f"{what}: not within {timeout:.0f} s")
        time.sleep(0.05)


def render_rows(args, path):
    """The renderer's picture of args as rows of 4-byte pixels, the last
    column and row left out as the view leaves them out."""
    run(RENDERER, *args, "-o", path, timeout=120)
    width, height, data = view_picture.read_ppm(path)
    rows = []
    for y in range(height - 1):
        row = data[3 * y * width:3 * (y * width + width - 1)]
        rows.append(b"".join(row[i + 2:i + 3] + row[i + 1:i + 2] + row[i:i + 1] + b"\0"
                             for i in range(0, len(row), 3)))
    return b"".join(rows)


def same_rgb(grabbed, expected):
    """Pixels that differ, padding bytes ignored."""
    if len(grabbed) != len(expected):
        return max(len(grabbed), len(expected)) // 4
    return sum(1 for i in range(0, len(grabbed), 4) if grabbed[i:i + 3] != expected[i:i + 3])


def stable_picture(screen, area, old):
    """Waits for a picture that differs from old and holds still."""
    last = None
    deadline = time.monotonic() + PICTURE_SECONDS
    while time.monotonic() < deadline:
        now = screen.grab(*area)
        if now != old and now == last:
            return now
        last = now
        time.sleep(0.1)
    shot("no-new-picture.ppm")
    fail("no new picture on the screen")


def main():
    default_path = os.path.join(WORK, "default.ppm")
    run(RENDERER, "-o", default_path, timeout=300)
    default = view_picture.read_ppm(default_path)
    program = subprocess.Popen([PROGRAM], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        drive(default)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def geometry(window):
    values = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", window).decode().split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def drive(default):
    screen = Screen()
    window = run("xdotool", "search", "--sync", "--onlyvisible", "--name", " - Vexmira$", timeout=60).split()[0]
    window = window.decode()
    run("xdotool", "windowfocus", "--sync", window, check=False)
    x0, y0, _ = SESSION.place_view(window, default)
    area = (x0, y0, CLIENT_W, CLIENT_H)

    # 1. The mirrored window and a drag in it.
    mirrored = "--grid 640x480 --c 0.36,0.1 --window 1.8,-1.8,-1.2,1.2"
    expected = render_rows(mirrored.split(), os.path.join(WORK, "mirrored.ppm"))
    put_clipboard(mirrored)
    key("ctrl+v")
    before = wait_until("the mirrored window",
                        lambda: (lambda g: g if same_rgb(g, expected) == 0 else None)(screen.grab(*area)))
    run("xdotool", "mousemove", str(x0 + 200), str(y0 + 150), "mousedown", "1")
    run("xdotool", "mousemove", str(x0 + 300), str(y0 + 220))
    run("xdotool", "mousemove", str(x0 + 400), str(y0 + 300))
    shot("mirrored-band.ppm")
    run("xdotool", "mouseup", "1")
    dragged = render_rows(mirrored.split() + ["--drag", "640,480,200,150,400,300"], os.path.join(WORK, "drag.ppm"))
    after = wait_until("the mirrored drag", lambda: (lambda g: g if same_rgb(g, dragged) == 0 else None)(
        screen.grab(*area)))
    shot("mirrored-drag.ppm")
    # The band (200..400 x 150..300) scaled by 3.2 is the new picture: its
    # samples agree far better the right way up than upside down.
    upright = flipped = 0
    for j in range(0, 150, 5):
        for i in range(0, 200, 5):
            band = before[4 * ((150 + j) * CLIENT_W + 200 + i):][:3]
            zoomed = after[4 * (int(j * 3.2 + 1.6) * CLIENT_W + int(i * 3.2 + 1.6)):][:3]
            mirror = after[4 * (int((149 - j) * 3.2 + 1.6) * CLIENT_W + int(i * 3.2 + 1.6)):][:3]
            upright += band == zoomed
            flipped += band == mirror
    print(f"mirrored drag: {upright} samples agree with the band the right way up, {flipped} upside down")
    if upright < 2 * flipped or upright < 600:
        fail("the drag in the mirrored window does not show what the band showed")

    # 2. Deshacer and Rehacer through kept pictures.
    put_clipboard(slow_view())
    key("ctrl+v")
    pictures = [stable_picture(screen, area, after)]
    moves = ["plus", "Right", "plus", "Left"]
    for n in range(UNDO_STEPS + 1):
        key(moves[n % len(moves)])
        pictures.append(stable_picture(screen, area, pictures[-1]))
    times = []
    for keys, order in (("ctrl+z", range(len(pictures) - 2, 0, -1)), ("ctrl+y", range(2, len(pictures)))):
        for step in list(order)[:UNDO_STEPS]:
            begin = time.monotonic()
            screen.key(keys)
            while screen.grab(*area) != pictures[step]:
                if time.monotonic() - begin > PICTURE_SECONDS:
                    fail(f"{keys} did not show step {step}'s picture again")
            times.append(1000.0 * (time.monotonic() - begin))
    print(f"Deshacer/Rehacer through {UNDO_STEPS} steps, key to picture on the screen: median "
          f"{statistics.median(times):.1f} ms, slowest {max(times):.1f} ms (keys sent through XTEST)")
    with open(os.path.join(OUT_DIR, "undo-times.txt"), "w") as f:
        f.write(" ".join(f"{t:.1f}" for t in times) + "\n")

    # 3. The print preview of a window larger than the grid.
    put_clipboard("--grid 640x480 --c 0.36,0.1 --window -1.8,1.8,-1.2,1.2 --inside 0,0,150")
    key("ctrl+v")
    time.sleep(1)
    run("xdotool", "windowsize", "--sync", window, "1590", "980", check=False)
    time.sleep(1)
    key("alt+a")
    key("p")
    time.sleep(2)
    key("alt+e")
    time.sleep(1)
    key("alt+e")
    time.sleep(2)
    width, height, data = shot("preview-zoomed.ppm")
    # White paper between coloured pixels of the same row: the lattice.
    gaps = 0
    for y in range(height):
        row = data[3 * y * width:3 * (y + 1) * width]
        for x in range(1, width - 1):
            if row[3 * x:3 * x + 3] == b"\xff\xff\xff" and row[3 * x - 3:3 * x] == row[3 * x + 3:3 * x + 6] and \
                    row[3 * x - 1] < 200 and row[3 * x + 5] > 100:
                gaps += 1
    print(f"print preview zoomed in: {gaps} white pixels between two of the picture's blue pixels")
    if gaps > 50:
        fail("the print preview shows the picture as dots with paper between them")
    key("Escape")
    time.sleep(1)
    key("alt+c")  # "&Cerrar" of the preview, if Esc left it open
    time.sleep(1)

    # 4. The grid that follows the window.
    key("alt+v")
    key("r")
    time.sleep(1)
    found = geometry(window)
    text = copy_view()
    tokens = text.split()
    grid = tokens[tokens.index("--grid") + 1]
    gw, gh = (int(v) for v in grid.split("x"))
    print(f"Rejilla del tamaño de la ventana: Copiar gives --grid {grid} for a window of {found[2]}x{found[3]}")
    if gw < 1000 or gh < 600:
        fail(f"the grid did not follow the window: {grid}")
    expected = render_rows(tokens, os.path.join(WORK, "window-grid.ppm"))
    image = shot("window-grid-shot.ppm")
    big = view_picture.read_ppm(os.path.join(WORK, "window-grid.ppm"))
    place = view_picture.locate(image, big)
    if not place or place[2:] != (gw, gh):
        fail(f"the view's picture is not {gw}x{gh} on the screen: {place}")
    x1, y1 = place[0], place[1]
    differ = same_rgb(screen.grab(x1, y1, gw, gh), expected)
    print(f"the {gw}x{gh} picture on the screen differs from the renderer's in {differ} pixels")
    if differ:
        fail("the window-sized grid does not show the renderer's picture one to one")
    key("alt+v")
    key("r")

    # 5. Fullscreen, the keys' table, Esc.
    key("F11")
    full = wait_until("fullscreen", lambda: geometry(window)[2:] == (1600, 1000) or None, timeout=10)
    shot("fullscreen.ppm")
    key("alt+u")
    key("t")
    wait_until("Teclas y ratón", lambda: run("xdotool", "search", "--onlyvisible", "--name", "^Teclas y ratón$",
                                               check=False).split(), timeout=10)
    time.sleep(0.5)
    shot("keys-help.ppm")
    key("Escape")
    time.sleep(0.5)
    run("xdotool", "windowfocus", "--sync", window, check=False)
    key("Escape")
    wait_until("leaving fullscreen", lambda: geometry(window)[2:] != (1600, 1000) or None, timeout=10)
    print(f"F11 filled the screen ({full}), the keys' table opened, Esc left fullscreen")


if __name__ == "__main__":
    main()
