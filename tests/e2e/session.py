"""What the end-to-end scripts share: the tools they drive the program with
(each run failing the script with its name and time), screenshots and the
clipboard."""
import os
import subprocess
import sys
import time

import view_picture

CLIENT_W, CLIENT_H = 640, 480


class Session:
    def __init__(self, name, work, out_dir):
        self.name = name
        self.work = work
        self.out_dir = out_dir
        self.started = time.monotonic()

    def fail(self, message):
        print(f"{self.name}: {message} (after {time.monotonic() - self.started:.0f} s)", file=sys.stderr)
        sys.exit(1)

    def run(self, *args, timeout=30.0, stdin=None, check=True):
        """The command's output; a failure (unless check is off) or a
        command that does not end within timeout fails the script."""
        try:
            done = subprocess.run(args, capture_output=True, timeout=timeout, input=stdin)
        except subprocess.TimeoutExpired:
            self.fail(f"{args[0]} did not answer within {timeout:.0f} s")
        if check and done.returncode != 0:
            self.fail(f"{' '.join(args)[:200]} failed: {done.stderr.decode(errors='replace').strip()[:500]}")
        return done.stdout

    def shot(self, path=None):
        """A screenshot of the whole screen, as read_ppm gives it."""
        path = path or os.path.join(self.work, "shot.ppm")
        self.run("import", "-window", "root", "-depth", "8", path)
        return view_picture.read_ppm(path)

    def save(self, name, image):
        width, height, data = image
        with open(os.path.join(self.out_dir, name), "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (width, height) + data)

    def clipboard(self, target=None, check=True):
        args = ["xclip", "-selection", "clipboard", "-o"]
        if target:
            args += ["-t", target]
        return self.run(*args, timeout=5.0, check=check)

    def put_clipboard(self, text):
        # xclip stays in the background to serve the text until another
        # owner takes the clipboard: its output must not be a pipe we wait
        # on, and it may take the clipboard a moment later.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=10)
        deadline = time.monotonic() + 5.0
        while self.clipboard(check=False).decode() != text:
            if time.monotonic() > deadline:
                self.fail("xclip did not take the clipboard")
            time.sleep(0.05)

    def place_view(self, window, default, width=CLIENT_W, height=CLIENT_H):
        """Sizes the window (xdotool: there is no window manager) until the
        view's client area, found by the corner of default's picture, is
        width x height; returns its top left corner and that screenshot."""
        found = None
        for _ in range(60):
            image = self.shot()
            found = view_picture.locate(image, default)
            if found:
                x, y, cw, ch = found
                if (cw, ch) == (width, height):
                    return x, y, image
                sizes = dict(line.split("=") for line in
                             self.run("xdotool", "getwindowgeometry", "--shell", window).decode().split())
                self.run("xdotool", "windowsize", "--sync", window, str(int(sizes["WIDTH"]) + width - cw),
                         str(int(sizes["HEIGHT"]) + height - ch), timeout=10, check=False)
            time.sleep(0.5)
        self.fail(f"could not bring the view to {width}x{height} (found: {found})")

    def copy_view(self, what, timeout):
        """Presses Copiar (xdotool to the window with the focus) and returns
        the clipboard's text once the program has taken the clipboard."""
        marker = f"not yet copied {time.monotonic()}"
        self.put_clipboard(marker)
        self.run("xdotool", "key", "ctrl+c")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            text = self.clipboard(check=False).decode()
            if text != marker:
                return text.strip()
            time.sleep(0.05)
        self.fail(f"{what}: Copiar was not answered within {timeout:.0f} s (the window does not respond)")


def client_area(image, x0, y0):
    """The 640x480 client area's pixels at (x0, y0), row by row, as one
    bytes object."""
    width, _, data = image
    return b"".join(data[3 * ((y0 + y) * width + x0):3 * ((y0 + y) * width + x0 + CLIENT_W)] for y in range(CLIENT_H))
