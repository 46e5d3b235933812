#!/usr/bin/env python3
"""The web page (veldir --html) in a real browser, as a visitor sees it.

Headless Chromium, driven over its DevTools protocol (on a pipe, no network port), loads the
demo board's page and a page of hostile names at 1280 and at 400 pixels wide, and checks:
- every base name's text against what is drawn behind it, from the computed style (its colour
  and the first background that is not transparent behind it): a contrast of 4.5:1 at least;
- no horizontal scroll at 400 pixels (the prefiles' preformatted text may scroll in its box);
- every link of the contents reaches its base's section, and the section's link the contents.
Each section is laid out before the layout checks (the page lets the browser skip what is off
screen, which would hide an overflow there). The first screen of each page at each width is
kept as a screenshot in the artefacts folder.

  page_in_browser_test.py VELDIR BOARD_TOOL DEMO_DESCRIPTION ARTEFACTS_DIR
Exit code 0 when every check holds, 1 when one fails, 77 (skipped) without Chromium.
"""

import base64
import fcntl
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
WIDTHS = (1280, 400)
HEIGHT = 900


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """Headless Chromium with the DevTools protocol on fds 3 and 4 (--remote-debugging-pipe):
    messages are JSON, each ended by a NUL byte."""

    def __init__(self, chromium, profile):
        to_child_read, to_child_write = os.pipe()
        from_child_read, from_child_write = os.pipe()
        # Out of the way of 3 and 4, so that the child's dup2 cannot overwrite one with the other.
        child_in = fcntl.fcntl(to_child_read, fcntl.F_DUPFD, 10)
        child_out = fcntl.fcntl(from_child_write, fcntl.F_DUPFD, 10)
        os.close(to_child_read)
        os.close(from_child_write)

        def pipes_on_3_and_4():
            os.dup2(child_in, 3)
            os.dup2(child_out, 4)

        arguments = [
            chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--hide-scrollbars", "--disable-crash-reporter", "--remote-debugging-pipe",
            "--user-data-dir=" + profile,
        ]
        # Chromium's sandbox refuses to start as root; any other user keeps it.
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")
        arguments.append("about:blank")
        # Its home, configuration and caches (the crash reports' folder among them) in the
        # profile's folder too, so that nothing is left outside the scratch folder.
        environment = dict(os.environ, HOME=profile, XDG_CONFIG_HOME=profile,
                           XDG_CACHE_HOME=profile)
        self.process = subprocess.Popen(
            arguments, preexec_fn=pipes_on_3_and_4, close_fds=False, env=environment,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(child_in)
        os.close(child_out)
        self.write = os.fdopen(to_child_write, "wb", buffering=0)
        self.read = os.fdopen(from_child_read, "rb", buffering=0)
        self.pending = b""
        self.next_id = 0
        self.events = []

    def _message(self, deadline=None):
        """The next message; RuntimeError when none has come by the deadline (monotonic)."""
        while b"\0" not in self.pending:
            if deadline is not None:
                ready, _, _ = select.select([self.read], [], [], max(0, deadline - time.monotonic()))
                if not ready:
                    raise RuntimeError("no message from the browser in time")
            chunk = self.read.read(1 << 16)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.pending += chunk
        text, self.pending = self.pending.split(b"\0", 1)
        return json.loads(text)

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.write.write(json.dumps(message).encode() + b"\0")
        while True:
            answer = self._message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def wait_for(self, method, session, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for event in self.events:
                if event.get("method") == method and event.get("sessionId") == session:
                    self.events.remove(event)
                    return event
            try:
                self.events.append(self._message(deadline))
            except RuntimeError:
                break
        raise RuntimeError(f"no {method} within {timeout} s")

    def open_tab(self, width, height):
        """A new blank tab of width x height pixels, its page events on: its target and session
        (close it with Target.closeTarget)."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})[
            "sessionId"]
        self.call("Page.enable", session=session)
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False},
                  session=session)
        return target, session

    def close(self):
        try:
            self.call("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


# The checks, run in the page. Returns {names, lowestContrast, failures: [...]}.
CHECKS = r"""
(async () => {
  const failures = [];
  const channels = (colour) => {
    const m = colour.match(/rgba?\(([^)]*)\)/);
    if (!m) return null;
    const parts = m[1].split(/[ ,\/]+/).filter(Boolean).map(Number);
    return {rgb: parts.slice(0, 3), alpha: parts.length > 3 ? parts[3] : 1};
  };
  const luminance = (rgb) => {
    const lin = rgb.map((c) => {
      c /= 255;
      return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
    });
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
  };
  const behind = (element) => {
    for (let e = element; e; e = e.parentElement) {
      const c = channels(getComputedStyle(e).backgroundColor);
      if (c && c.alpha > 0) return c.rgb;
    }
    return [255, 255, 255];  // the canvas
  };
  // Every run of every base name, in its colour, against what is behind it.
  let lowest = Infinity;
  let names = 0;
  for (const run of document.querySelectorAll('section.base h2 .bn > span')) {
    ++names;
    const style = getComputedStyle(run);
    const text = channels(style.color).rgb;
    const back = behind(run);
    const a = luminance(text), b = luminance(back);
    const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    lowest = Math.min(lowest, ratio);
    if (ratio < 4.5) {
      failures.push(`name "${run.textContent}" (${run.className}): ${style.color} on ` +
                    `rgb(${back}) is ${ratio.toFixed(2)}:1`);
    }
    if (style.animationName !== 'none' || style.textDecorationLine.includes('blink')) {
      failures.push(`name "${run.textContent}" blinks`);
    }
  }
  if (names === 0) failures.push('no base name on the page');

  // Every section laid out, as it is once scrolled to: no overflow may hide off screen.
  const sections = [...document.querySelectorAll('section.base')];
  for (const s of sections) s.style.contentVisibility = 'visible';
  const root = document.documentElement;
  if (root.scrollWidth > root.clientWidth) {
    const wide = [...document.querySelectorAll('body *')]
        .filter((e) => !e.closest('pre.prefiles') &&
                       e.getBoundingClientRect().right > root.clientWidth + 0.5)
        .slice(0, 3).map((e) => `${e.tagName.toLowerCase()}.${e.className}`);
    failures.push(`the page scrolls sideways: ${root.scrollWidth} px wide in ` +
                  `${root.clientWidth} (${wide.join(', ')})`);
  }
  for (const s of sections) s.style.contentVisibility = '';

  // Every contents link to its section, and the section's link back.
  const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  const shown = (element) => {
    const top = element.getBoundingClientRect().top;
    const atEnd = Math.ceil(scrollY + innerHeight) >= root.scrollHeight;
    return Math.abs(top) <= 2 || (atEnd && top >= 0 && top < innerHeight);
  };
  const contents = document.getElementById('contents');
  const links = contents ? [...contents.querySelectorAll('a[href^="#"]')] : [];
  if (links.length === 0) failures.push('no contents links');
  for (const link of links) {
    const target = document.getElementById(link.getAttribute('href').slice(1));
    if (!target) { failures.push(`${link.getAttribute('href')} leads nowhere`); continue; }
    link.click();
    await frame();
    if (location.hash !== link.getAttribute('href') || !shown(target)) {
      failures.push(`${link.getAttribute('href')} does not show its section (top ` +
                    `${target.getBoundingClientRect().top})`);
      continue;
    }
    const up = target.querySelector('a[href="#contents"]');
    if (!up) { failures.push(`${target.id} has no link back`); continue; }
    up.click();
    await frame();
    if (location.hash !== '#contents' || !shown(contents)) {
      failures.push(`the link back from ${target.id} does not show the contents`);
    }
  }
  scrollTo(0, 0);
  history.replaceState(null, '', location.pathname);
  await frame();
  return {names, links: links.length, lowestContrast: lowest, failures};
})()
"""


def run(command, folder):
    result = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise RuntimeError(f"{command}: exit code {result.returncode}: {result.stderr.decode()}")


def quoted(data):
    """A board description's string holding exactly these bytes."""
    return '"' + "".join(f"\\x{b:02X}" for b in data) + '"'


def hostile_description():
    """Names in every colour a code can give (and blinking), markup, long unbroken words in every
    field, a prefile line far wider than a phone."""
    lines = ['status path="data/" size=1']
    for colour in range(32):
        name = b"\x03" + bytes([colour]) + f"Colour {colour} <b>&amp;".encode()
        lines.append(f"base {quoted(name)} file={quoted(f'C{colour}'.encode())}")
        lines.append('  entry "A.ZIP" "a"')
    lines.append(f"base {quoted(b'W' * 40)} file=\"WIDE\" noratio")
    lines.append(f"  entry {quoted(b'<&>' * 4)} {quoted(b'X' * 60)} blocks=9")
    lines.append(f"  extended {quoted(b'Y' * 50)} {quoted(bytes(range(1, 32)))}")
    lines.append(f"  entry \"B.ZIP\" {quoted(bytes(range(128, 188)))} blocks=30000 points=999")
    lines.append(f"base {quoted(bytes([3, 1]) + bytes(range(176, 214)))} file=\"BOX\"")
    lines.append('  entry "C.ZIP" "c" offline')
    return "\n".join(lines) + "\n"


def make_pages(veldir, board_tool, demo_description, scratch):
    """Writes the two boards and their pages; returns {name: path of the page}."""
    pages = {}
    boards = {
        "demo": (open(demo_description, "rb").read(),
                 ["-s99", "-a!", "-o40", "--title=The Copper Lantern BBS"]),
        "hostile": (hostile_description().encode(), ["-v", "--title=<b>&amp;</b> " + "Z" * 200]),
    }
    for name, (description, options) in boards.items():
        folder = os.path.join(scratch, name)
        os.makedirs(folder)
        with open(os.path.join(folder, "board.txt"), "wb") as out:
            out.write(description)
        run([board_tool, "board.txt", "."], folder)
        with open(os.path.join(folder, "header.txt"), "wb") as out:
            out.write(b"  A header line far wider than a phone: " + b"=" * 150 + b"\r\n<b>&</b>\r\n")
        run([veldir, "FILES.HTM", "header.txt", *options, "--html"], folder)
        pages[name] = os.path.join(folder, "FILES.HTM")
    return pages


def check_page(browser, page, width, screenshot):
    """Loads the page at the width, runs the checks, keeps the first screen; returns failures."""
    target, session = browser.open_tab(width, HEIGHT)
    try:
        browser.call("Page.navigate", {"url": "file://" + page}, session=session)
        browser.wait_for("Page.loadEventFired", session)
        shot = browser.call("Page.captureScreenshot", {"format": "png"}, session=session)
        with open(screenshot, "wb") as out:
            out.write(base64.b64decode(shot["data"]))
        answer = browser.call("Runtime.evaluate", {"expression": CHECKS, "awaitPromise": True,
                                                   "returnByValue": True}, session=session)
        if "exceptionDetails" in answer:
            return [f"the checks failed to run: {answer['exceptionDetails']}"]
        result = answer["result"]["value"]
        print(f"  {os.path.basename(screenshot)}: {result['names']} name runs, lowest contrast "
              f"{result['lowestContrast']:.2f}:1, {result['links']} contents links")
        return result["failures"]
    finally:
        browser.call("Target.closeTarget", {"targetId": target})


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    veldir, board_tool, demo_description, artefacts = map(os.path.abspath, sys.argv[1:])
    chromium = find_chromium()
    if not chromium:
        print("skipped: Chromium is not installed (tools/install-build-deps.sh test installs it)")
        return SKIPPED
    os.makedirs(artefacts, exist_ok=True)
    failures = []
    scratch = tempfile.mkdtemp(prefix="veldir-browser-")
    try:
        pages = make_pages(veldir, board_tool, demo_description, scratch)
        browser = Browser(chromium, os.path.join(scratch, "profile"))
        try:
            for name, page in pages.items():
                for width in WIDTHS:
                    shot = os.path.join(artefacts, f"{name}-{width}.png")
                    for failure in check_page(browser, page, width, shot):
                        failures.append(f"{name} at {width} px: {failure}")
        finally:
            browser.close()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print("FAIL: " + failure)
    print(f"screenshots in {artefacts}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
