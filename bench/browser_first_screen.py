#!/usr/bin/env python3
"""The browser's time to the first screen of the web page (--html) against the same board's text
list, in headless Chromium.

For each synthetic board (the bench's seed and shares), veldir writes the text list and the
page; then, in interleaved pairs (the page first in even pairs, the text list first in odd ones),
a fresh tab loads each file and takes a screenshot of its first screen, timed from the
navigation to the screenshot. Reported: the medians and the median of the pairs' ratios (page /
text list), measured in the same run. A load that has not shown its first screen after
LOAD_SECONDS is given up (Chromium shows a text list of a million entries, 150 MB, as one block
of text, which takes it many minutes and about 10 GB): the text list's time is then at least
that, and the ratio at most the page's time over it.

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
LOAD_SECONDS = 120


def first_screen_seconds(browser, path, timeout=LOAD_SECONDS):
    """The seconds from the navigation to the first screen's screenshot, or None where the load
    took longer than timeout."""
    target, session = browser.open_tab(1280, 900)
    try:
        start = time.monotonic()
        browser.call("Page.navigate", {"url": "file://" + path}, session=session)
        try:
            browser.wait_for("Page.loadEventFired", session, timeout=timeout)
        except RuntimeError:
            return None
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
                # Warm: the files in the page cache. A text list that does not show within
                # the time is not loaded again (each try holds the browser for that long).
                text_shows = first_screen_seconds(browser, text) is not None
                first_screen_seconds(browser, page)
                pages, texts, ratios = [], [], []
                for pair in range(PAIRS.get(entries, 5)):
                    order = (page, text) if pair % 2 == 0 else (text, page)
                    times = {}
                    for path in order:
                        if path == text and not text_shows:
                            times[path] = None
                        else:
                            times[path] = first_screen_seconds(browser, path)
                    if times[page] is None:
                        continue
                    pages.append(times[page])
                    if times[text] is None:
                        text_shows = False
                        ratios.append(times[page] / LOAD_SECONDS)
                    else:
                        texts.append(times[text])
                        ratios.append(times[page] / times[text])
                shown = (f"{statistics.median(texts):7.2f} s" if texts and text_shows
                         else f"over {LOAD_SECONDS} s")
                bound = "" if texts and text_shows else "at most "
                page_time = f"{statistics.median(pages):7.2f} s" if pages else "never"
                ratio = f"{bound}{statistics.median(ratios):.2f}" if ratios else "none"
                print(f"  {entries:>9} entries: page {page_time} "
                      f"({os.path.getsize(page)} bytes), text list {shown} "
                      f"({os.path.getsize(text)} bytes), ratio {ratio} ({len(ratios)} pairs)")
                shutil.rmtree(folder)
        finally:
            browser.close()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
