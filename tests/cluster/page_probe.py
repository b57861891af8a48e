#!/usr/bin/env python3
"""page_probe.py URL SHOT.png [-- CHROMIUM-COMMAND...]

Opens the pyramid's page in headless Chromium, waits (on the wall clock,
at most TILES_SECONDS) until OpenSeadragon says the picture is fully
loaded at the level the view needs and a frame has been drawn after that,
then prints the levels whose tiles loaded ("levels: 8 9 10") and saves a
screenshot of the page.

Chromium is driven through its debugging protocol on a pair of pipes
(--remote-debugging-pipe: commands on its descriptor 3, answers on 4), so
there is no port and no network. The command that starts Chromium follows
"--" (for example one that runs it in a namespace without network); it
defaults to "chromium".
"""
import base64
import json
import os
import select
import subprocess
import sys
import time

START_SECONDS = 60  # Chromium's start and the page's load event
TILES_SECONDS = 10  # from the load event until the tiles are drawn
WIDTH, HEIGHT = 640, 560

# Resolves once the tiled image is fully loaded at the level the viewport
# needs. OpenSeadragon raises fully-loaded-change while it updates a frame
# and draws that frame right after; two animation frames later the drawing
# has reached the screen. The picture may be loaded before this runs.
WAIT_FOR_TILES = """
new Promise(function (resolve) {
  function drawn() {
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        resolve({levels: document.body.dataset.levels || ""});
      });
    });
  }
  function watch(item) {
    if (item.getFullyLoaded())
      drawn();
    else
      item.addOnceHandler("fully-loaded-change", function () { watch(item); });
  }
  if (viewer.world.getItemCount())
    watch(viewer.world.getItemAt(0));
  else
    viewer.world.addOnceHandler("add-item", function (event) { watch(event.item); });
})
"""

STATE = ("JSON.stringify({levels: document.body.dataset.levels || '', "
         "items: viewer.world.getItemCount(), "
         "fullyLoaded: viewer.world.getItemCount() ? viewer.world.getItemAt(0).getFullyLoaded() : false})")


class Browser:
    def __init__(self, command, log):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def descriptors():
            # Chromium reads commands from 3 and writes answers to 4.
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)
            for fd in (to_browser_r, from_browser_w):
                if fd > 4:
                    os.close(fd)

        # The pipe's ends are first moved above 4 so that dup2 never meets
        # a descriptor that is already in place.
        high = [os.dup(fd) for fd in (to_browser_r, from_browser_w)]
        while min(high) <= 4:
            high = [os.dup(fd) for fd in high]
        to_browser_r, from_browser_w = high
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                        close_fds=False, preexec_fn=descriptors)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def receive(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                data = os.read(self.from_browser, 1 << 20)
                if not data:
                    raise SystemExit("FAIL: Chromium ended before answering (see its log)")
                self.buffer += data
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, deadline, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self.receive(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise SystemExit(f"FAIL: Chromium refused {method}: {answer['error'].get('message')}")
                return answer["result"]
            if "method" in answer:
                self.events.append(answer)

    def wait_for_event(self, method, deadline):
        while True:
            for event in self.events:
                if event["method"] == method:
                    self.events.remove(event)
                    return event
            self.events.append(self.receive(deadline))

    def close(self):
        try:
            os.write(self.to_browser, json.dumps({"id": 0, "method": "Browser.close"}).encode() + b"\0")
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    url, shot = sys.argv[1], sys.argv[2]
    command = sys.argv[4:] if len(sys.argv) > 3 and sys.argv[3] == "--" else ["chromium"]
    command = command + ["--remote-debugging-pipe", f"--window-size={WIDTH},{HEIGHT}", "about:blank"]
    with open(os.environ.get("PAGE_PROBE_LOG", os.devnull), "ab") as log:
        browser = Browser(command, log)
        try:
            probe(browser, url, shot)
        finally:
            browser.close()


def probe(browser, url, shot):
    start = time.monotonic() + START_SECONDS
    try:
        targets = browser.call("Target.getTargets", start)["targetInfos"]
        page = next(t["targetId"] for t in targets if t["type"] == "page")
        session = browser.call("Target.attachToTarget", start, targetId=page, flatten=True)["sessionId"]
        browser.call("Page.enable", start, session)
        browser.call("Emulation.setDeviceMetricsOverride", start, session, width=WIDTH, height=HEIGHT,
                     deviceScaleFactor=1, mobile=False)
        browser.call("Page.navigate", start, session, url=url)
        browser.wait_for_event("Page.loadEventFired", start)
    except TimeoutError:
        raise SystemExit(f"FAIL: Chromium did not load the page within {START_SECONDS} s")
    except StopIteration:
        raise SystemExit("FAIL: Chromium opened no page")

    began = time.monotonic()
    try:
        result = browser.call("Runtime.evaluate", began + TILES_SECONDS, session, expression=WAIT_FOR_TILES,
                              awaitPromise=True, returnByValue=True)
    except TimeoutError:
        state = browser.call("Runtime.evaluate", time.monotonic() + 10, session, expression=STATE,
                             returnByValue=True)["result"].get("value")
        raise SystemExit(f"FAIL: the page's tiles were not drawn within {TILES_SECONDS} s (page state: {state})")
    if "exceptionDetails" in result:
        raise SystemExit(f"FAIL: the page's script failed: {result['exceptionDetails'].get('text')}")
    value = result["result"]["value"]
    print(f"tiles drawn {time.monotonic() - began:.1f} s after the page loaded")
    print(f"levels: {value['levels']}")
    image = browser.call("Page.captureScreenshot", time.monotonic() + 30, session, format="png")
    with open(shot, "wb") as f:
        f.write(base64.b64decode(image["data"]))


main()
