"""Drives the real program on a virtual display (DISPLAY set by the caller)
as a user would, with the documents that keep the view:

  view_file.py PROGRAM RENDERER OUT_DIR WORK JULIA_POINT

1. Pegar of a view 1e-120 wide; the screen shows the renderer's picture of
   it. Guardar (Ctrl+G, the name typed in the dialog) writes vista.vxm.
2. The program ends; started again with vista.vxm, it shows the same
   picture, byte for byte.
3. Exportar imagen at EXPORT_W x EXPORT_H (sizes typed in its dialog, the
   name in the file dialog): the file is the one the renderer writes with
   --view of that file.
4. Abrir of a file of zero bytes: only the title changes.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session  # noqa: E402
import view_picture  # noqa: E402

PROGRAM, RENDERER, OUT_DIR, WORK, JULIA_POINT = sys.argv[1:6]
CLIENT_W, CLIENT_H = 640, 480
EXPORT_W, EXPORT_H = 800, 600
PICTURE_SECONDS = 120.0

SESSION = session.Session("view_file", WORK, OUT_DIR)
fail, run, shot, save = SESSION.fail, SESSION.run, SESSION.shot, SESSION.save
client_area = session.client_area


def key(*keys):
    run("xdotool", "key", "--delay", "50", *keys)


def type_text(text):
    run("xdotool", "type", "--delay", "20", text)


def title_window(title, timeout=60):
    """The window whose title is exactly title, once it shows."""
    return run("xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{title}$", timeout=timeout).split()[0].decode()


def focus(window):
    run("xdotool", "windowfocus", "--sync", window, timeout=10)


def wait_for(what, area_of, expected):
    deadline = time.monotonic() + PICTURE_SECONDS
    while True:
        image = shot()
        if area_of(image) == expected:
            return image
        if time.monotonic() > deadline:
            save(f"{what}-shot.ppm", image)
            fail(f"{what}: the screen does not show the expected picture after {PICTURE_SECONDS:.0f} s")
        time.sleep(0.2)


def start(*args):
    return subprocess.Popen([PROGRAM, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=WORK)


def render(args, path):
    run(RENDERER, *args, "-o", path, timeout=300)
    return view_picture.read_ppm(path)


def file_dialog(title, path):
    """Types path into the file dialog titled title and accepts it."""
    dialog = title_window(title)
    focus(dialog)
    key("ctrl+a")
    type_text(path)
    key("Return")


def main():
    default = render([], os.path.join(WORK, "default.ppm"))
    point = run(JULIA_POINT, "0", "1", "130").decode().strip()
    view = f"--grid 640x480 --precision deep --c 0,1 --center {point} --width 1e-120"
    expected = render(view.split(), os.path.join(WORK, "deep.ppm"))
    expected_area = client_area(expected, 0, 0)
    saved = os.path.join(WORK, "vista.vxm")

    # 1. Pegar, then Guardar.
    program = start()
    try:
        window = title_window("Sin título - Vexmira")
        focus(window)
        x0, y0, _ = SESSION.place_view(window, default)
        # xclip stays to serve the selection: its output must not be a pipe we wait on.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=view.encode(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=10)
        focus(window)
        key("ctrl+v")
        save("pasted.ppm", wait_for("pasted", lambda image: client_area(image, x0, y0), expected_area))
        title_window("Sin título\\* - Vexmira", timeout=10)
        key("ctrl+g")
        file_dialog("Guardar como", saved)
        title_window("vista.vxm - Vexmira")
        with open(saved) as f:
            text = f.read()
        if not text.startswith("vexmira-view 1\n--grid 640x480\n--precision deep\n"):
            fail(f"the saved view file reads: {text[:200]}")
    finally:
        program.kill()
        program.wait()
    print(f"saved: {len(text)} bytes")

    # 2. Started with the file: the same picture.
    program = start(saved)
    try:
        window = title_window("vista.vxm - Vexmira")
        focus(window)
        # The window opens where the first one did, at its first size.
        wait_for("reopened", lambda image: client_area(image, x0, y0), expected_area)
        print("reopened: the same picture")

        # 3. Exportar imagen.
        exported = os.path.join(WORK, "exportada.png")
        key("F10", "e")
        dialog = title_window("Exportar imagen")
        focus(dialog)
        key("ctrl+a")
        type_text(str(EXPORT_W))
        key("Tab", "ctrl+a")
        type_text(str(EXPORT_H))
        key("Return")
        # The options' dialog has gone once the file dialog of the same title shows.
        time.sleep(0.5)
        file_dialog("Exportar imagen", exported)
        deadline = time.monotonic() + PICTURE_SECONDS
        while not os.path.exists(exported):
            if time.monotonic() > deadline:
                fail("the exported picture did not appear")
            time.sleep(0.2)
        again = os.path.join(WORK, "again.png")
        run(RENDERER, "--view", exported, "-o", again, timeout=300)
        with open(exported, "rb") as a, open(again, "rb") as b:
            if a.read() != b.read():
                fail("the exported picture is not the renderer's file for its view")
        print(f"exported {EXPORT_W}x{EXPORT_H}: the renderer's file")

        # 4. A file of zero bytes: only the title changes.
        empty = os.path.join(WORK, "vacio.vxm")
        open(empty, "w").close()
        focus(window)
        key("ctrl+a")
        file_dialog("Abrir", empty)
        title_window("vacio.vxm - Vexmira")
        image = shot()
        if client_area(image, x0, y0) != expected_area:
            save("empty-shot.ppm", image)
            fail("opening a file of zero bytes changed the picture")
        print("empty file: only the title changed")
    finally:
        program.kill()
        program.wait()


main()
