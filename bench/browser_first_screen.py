#!/usr/bin/env python3
"""The browser's time to the first screen of the web page (--html) against the same board's text
list, in headless Chromium.

For each synthetic board (the bench's seed and shares), veldir writes the text list and the
page; then, in interleaved pairs (the page first in even pairs, the text list first in odd ones),
a fresh tab loads each file and takes a screenshot of its first screen, timed from the
navigation to the screenshot. Reported: the medians and the median of the pairs' ratios (page /
text list), measured in the same run.

  browser_first_screen.py BUILD_DIR [ENTRIES...]   (default 100000 1000000)
Exit code 0, or 77 without Chromium.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "browser"))
import page_in_browser_test as browser_test  # noqa: E402  (the test's driver of Chromium)

PAIRS = {100000: 7, 1000000: 3}
SEED = 7


def first_screen_seconds(browser, path):
    target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})[
        "sessionId"]
    try:
        browser.call("Page.enable", session=session)
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": 1280, "height": 900, "deviceScaleFactor": 1, "mobile": False},
                     session=session)
        start = time.monotonic()
        browser.call("Page.navigate", {"url": "file://" + path}, session=session)
        browser.wait_for("Page.loadEventFired", session, timeout=600)
        browser.call("Page.captureScreenshot", {"format": "png"}, session=session)
        return time.monotonic() - start
    finally:
        browser.call("Target.closeTarget", {"targetId": target})


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    sizes = [int(n) for n in sys.argv[2:]] or [100000, 1000000]
    chromium = browser_test.find_chromium()
    if not chromium:
        print("browser first screen: skipped, Chromium is not installed")
        return 77
    scratch = tempfile.mkdtemp(prefix="veldir-bench-browser-")
    try:
        browser = browser_test.Browser(chromium, os.path.join(scratch, "profile"))
        try:
            print("the browser's first screen (headless Chromium, 1280 x 900, load and "
                  "screenshot), the page against the text list in interleaved pairs")
            for entries in sizes:
                folder = os.path.join(scratch, str(entries))
                os.makedirs(folder)
                subprocess.run([os.path.join(build, "veldir-board"), "--synthetic",
                                str(max(entries // 100, 1)), str(entries), folder, "--seed",
                                str(SEED), "--verbose-share", "0.5", "--hidden-share", "0.2"],
                               check=True, stdout=subprocess.DEVNULL)
                for arguments in (["FILES.TXT"], ["FILES.html", "--html"]):
                    subprocess.run([os.path.join(build, "veldir"), *arguments], cwd=folder,
                                   check=True, stdout=subprocess.DEVNULL)
                page = os.path.join(folder, "FILES.html")
                text = os.path.join(folder, "FILES.TXT")
                first_screen_seconds(browser, text)  # warm: the files in the page cache
                first_screen_seconds(browser, page)
                pages, texts, ratios = [], [], []
                for pair in range(PAIRS.get(entries, 5)):
                    order = (page, text) if pair % 2 == 0 else (text, page)
                    times = {path: first_screen_seconds(browser, path) for path in order}
                    pages.append(times[page])
                    texts.append(times[text])
                    ratios.append(times[page] / times[text])
                print(f"  {entries:>9} entries: page {statistics.median(pages):7.2f} s "
                      f"({os.path.getsize(page)} bytes), text list "
                      f"{statistics.median(texts):7.2f} s ({os.path.getsize(text)} bytes), "
                      f"ratio {statistics.median(ratios):.2f} ({len(ratios)} pairs)")
                shutil.rmtree(folder)
        finally:
            browser.close()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
