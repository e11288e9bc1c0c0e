#!/usr/bin/env python3
"""Opens a page in headless Chromium over its DevTools pipe, as a browser opens a file someone
double-clicked, and tells on stdout, as one JSON document, what a person would meet: every
request the page made beyond its own file, every script error and console error, and the texts
of the elements asked for, the page's title, language and number of scripts, and the first cell
of each sortable table once sorted by its first column, the last first. It also writes the whole
page as a PNG.

    open_report_page.py CHROMIUM PAGE.html SHOT.png [ELEMENT-ID...]

Only Python's standard library: the DevTools protocol over --remote-debugging-pipe is JSON
messages ending in a NUL byte, Chromium reading on descriptor 3 and writing on descriptor 4.
"""

import base64
import fcntl
import json
import os
import pathlib
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 60

SORT_EVERY_TABLE = """
Array.from(document.querySelectorAll("table.sortable")).map(function (table) {
  const buttons = table.tHead.querySelectorAll("button");
  buttons.forEach(function (button) { button.click(); });
  buttons[0].click();
  buttons[0].click();
  return table.tBodies[0].rows[0].cells[0].textContent;
})
"""


class Browser:
    def __init__(self, chromium, profile):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        # The child's descriptors 3 and 4 are the pipe's ends. Each is copied above both first,
        # so that neither overwrites the other; dup2 to another number clears close-on-exec.
        def hand_over():
            reading = fcntl.fcntl(to_browser_read, fcntl.F_DUPFD, 5)
            writing = fcntl.fcntl(from_browser_write, fcntl.F_DUPFD, 5)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self.process = subprocess.Popen(
            [chromium, "--headless", "--disable-gpu", "--no-sandbox", "--no-first-run",
             "--remote-debugging-pipe", "--user-data-dir=" + profile, "--window-size=1280,900",
             "--hide-scrollbars", "about:blank"],
            preexec_fn=hand_over, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, close_fds=False)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self.receive()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})

    def receive(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                raise RuntimeError("Chromium closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        decoded = json.loads(message)
        if "method" in decoded:
            self.events.append(decoded)
        return decoded

    def wait_for(self, method):
        while not any(event["method"] == method for event in self.events):
            self.receive()

    def close(self):
        try:
            self.send("Browser.close")
        except RuntimeError:
            pass
        self.process.wait(timeout=TIMEOUT_SECONDS)


def open_page(chromium, page, shot, element_ids):
    page_url = pathlib.Path(page).resolve().as_uri()
    with tempfile.TemporaryDirectory() as profile:
        browser = Browser(chromium, profile)
        try:
            target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
            session = browser.send("Target.attachToTarget",
                                   {"targetId": target, "flatten": True})["sessionId"]
            for domain in ("Page", "Network", "Runtime", "Log"):
                browser.send(domain + ".enable", session=session)
            browser.events.clear()
            browser.send("Page.navigate", {"url": page_url}, session=session)
            browser.wait_for("Page.loadEventFired")
            texts = {}
            for element_id in element_ids:
                found = browser.send("Runtime.evaluate", {
                    "expression": f"(document.getElementById({json.dumps(element_id)}) || "
                                  "{textContent: null}).textContent",
                    "returnByValue": True}, session=session)
                texts[element_id] = found["result"].get("value")
            title = browser.send("Runtime.evaluate", {
                "expression": "[document.title, document.documentElement.lang, "
                              "document.scripts.length]",
                "returnByValue": True}, session=session)["result"]["value"]
            size = browser.send("Page.getLayoutMetrics", session=session)["cssContentSize"]
            picture = browser.send("Page.captureScreenshot", {
                "format": "png", "captureBeyondViewport": True,
                "clip": {"x": 0, "y": 0, "width": size["width"], "height": size["height"],
                         "scale": 1}}, session=session)
            pathlib.Path(shot).write_bytes(base64.b64decode(picture["data"]))
            # Every heading clicked, then each table's first one twice: its rows by their first
            # column, the last first.
            sorted_firsts = browser.send("Runtime.evaluate", {
                "expression": SORT_EVERY_TABLE, "returnByValue": True},
                session=session)["result"]["value"]
        finally:
            browser.close()
    requests = [event["params"]["request"]["url"] for event in browser.events
                if event["method"] == "Network.requestWillBeSent"
                and event["params"]["request"]["url"] != page_url]
    errors = [json.dumps(event["params"]["exceptionDetails"])
              for event in browser.events if event["method"] == "Runtime.exceptionThrown"]
    errors += [str(event["params"]["args"]) for event in browser.events
               if event["method"] == "Runtime.consoleAPICalled"
               and event["params"]["type"] in ("error", "assert")]
    errors += [event["params"]["entry"]["text"] for event in browser.events
               if event["method"] == "Log.entryAdded"
               and event["params"]["entry"]["level"] == "error"]
    return {"requests": requests, "errors": errors, "texts": texts, "title": title[0],
            "lang": title[1], "scripts": title[2], "sorted_firsts": sorted_firsts}


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    print(json.dumps(open_page(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:])))
