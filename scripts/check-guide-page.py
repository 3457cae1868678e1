#!/usr/bin/env python3
"""Checks the players' guide page as a player's browser shows it.

    scripts/check-guide-page.py ZIP|FOLDER [--version VERSION]

Loads 使い方.html (from the release zip's folder FB_EDIT-VERSION, unpacked into a temporary
folder, or from a folder holding the page and its images/) in Debian's headless chromium, driven through the DevTools
protocol over a pipe (--remote-debugging-pipe: nothing to download, no network port), in a
window 800 px wide at 100% and at 150% scaling, and fails when
  - a picture does not load (at 150% the browser takes the NAME@1.5x.png of srcset),
  - a link inside the page has no target, or a link to a file of the zip names a missing file,
  - a section (h2) has no id or is missing from the table of contents (the links after the
    heading #contents),
  - anything is wider than the window (the page scrolls sideways),
  - the page does not show VERSION (default: FB_EDIT_VERSION of CMakeLists.txt) in its About
    section as "バージョン VERSION", or its 更新履歴 does not start with VERSION.
"""
import fcntl
import json
import os
import pathlib
import re
import select
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import zipfile

PAGE = "使い方.html"
WIDTH = 800
HEIGHT = 600
BROWSER = os.environ.get("FB_CHROMIUM", "/usr/bin/chromium")
TIMEOUT = 60  # seconds for the page to load and the browser to answer


class Browser:
    """One headless chromium with a fresh profile, spoken to over --remote-debugging-pipe:
    the browser reads commands on its fd 3 and writes answers and events on its fd 4, each
    message a JSON text ended by a NUL byte."""

    def __init__(self, profile):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        # The child must find the two pipe ends as its fds 3 and 4 (moved out of the way first,
        # as either may be 3 or 4 already). Every other fd of ours is close-on-exec.
        def child_fds():
            read_end = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD_CLOEXEC, 10)
            write_end = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD_CLOEXEC, 10)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)
        args = [BROWSER, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-extensions", "--disable-default-apps", "--mute-audio",
                f"--user-data-dir={profile}", f"--window-size={WIDTH},{HEIGHT}",
                "--remote-debugging-pipe", "about:blank"]
        self._log = open(os.path.join(profile, "..", "chromium.log"), "wb")
        self._process = subprocess.Popen(args, preexec_fn=child_fds, close_fds=False,
                                         stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next_id = 0
        self.events = []

    def _read_message(self):
        while b"\0" not in self._buffer:
            ready, _, _ = select.select([self._from_browser], [], [], TIMEOUT)
            if not ready:
                raise RuntimeError(f"chromium did not answer within {TIMEOUT} s")
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium closed its pipe (see chromium.log)")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, session=None, **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read_message()
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def wait_event(self, method, session):
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method and event.get("sessionId") == session:
                    del self.events[i]
                    return event
            self.events.append(self._read_message())

    def close(self):
        try:
            self.send("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        self._log.close()


# Runs in the page; returns what the checks need, as plain data.
INSPECT = r"""
(() => {
  const width = window.innerWidth;
  const pictures = [...document.images].map(i => ({
    src: i.getAttribute('src'), current: i.currentSrc, loaded: i.complete && i.naturalWidth > 0 }));
  const links = [...document.querySelectorAll('a[href]')].map(a => ({
    href: a.getAttribute('href'), text: a.textContent.trim() }));
  const ids = [...document.querySelectorAll('[id]')].map(e => e.id)
    .concat([...document.querySelectorAll('a[name]')].map(a => a.name));
  const sections = [...document.querySelectorAll('h2')].map(h => ({ id: h.id, text: h.textContent.trim() }));
  // The table of contents: the links between #contents and the next section.
  const contents = [];
  const start = document.getElementById('contents');
  for (let e = start && start.nextElementSibling; e && e.tagName !== 'H2'; e = e.nextElementSibling)
    for (const a of e.querySelectorAll('a[href^="#"]')) contents.push(a.getAttribute('href'));
  const wide = [];
  // What sticks out: elements with text of their own whose box, or whose content overflowing
  // the box, reaches past the window's right edge.
  for (const e of document.body.querySelectorAll('*')) {
    if (![...e.childNodes].some(n => n.nodeType === Node.TEXT_NODE && n.textContent.trim())) continue;
    const r = e.getBoundingClientRect();
    const right = Math.max(r.right, r.left + e.scrollWidth);
    if (right > width + 0.5 && r.width > 0)
      wide.push(`<${e.tagName.toLowerCase()}> reaches ${Math.round(right)} px: ` + e.textContent.trim().slice(0, 50));
  }
  const about = document.getElementById('about');
  let aboutText = '';
  for (let e = about && about.nextElementSibling; e && e.tagName !== 'H2'; e = e.nextElementSibling)
    aboutText += e.textContent + '\n';
  const history = document.getElementById('history');
  let firstHistory = '';
  for (let e = history && history.nextElementSibling; e && !/^H[1-3]$/.test(e.tagName); e = e.nextElementSibling)
    if (e.tagName === 'UL' || e.tagName === 'OL') { firstHistory = e.querySelector('li').textContent; break; }
  return { width, scrollWidth: document.documentElement.scrollWidth, pictures, links, ids, sections, contents, wide,
           aboutText, firstHistory };
})()
"""


def inspect(browser, url, scale):
    target = browser.send("Target.createTarget", url="about:blank")["targetId"]
    session = browser.send("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
    browser.send("Page.enable", session)
    browser.send("Emulation.setDeviceMetricsOverride", session, width=WIDTH, height=HEIGHT,
                 deviceScaleFactor=scale, mobile=False)
    browser.send("Page.navigate", session, url=url)
    browser.wait_event("Page.loadEventFired", session)
    result = browser.send("Runtime.evaluate", session, expression=INSPECT, returnByValue=True)
    if "exceptionDetails" in result:
        raise RuntimeError(f"the page check's script failed: {result['exceptionDetails']}")
    browser.send("Target.closeTarget", targetId=target)
    return result["result"]["value"]


def problems_of(page, folder, scale, version):
    problems = []
    where = f"at {int(scale * 100)}%"
    for p in page["pictures"]:
        if not p["loaded"]:
            problems.append(f"{where}: the picture {p['current'] or p['src']} does not load")
    if not page["pictures"]:
        problems.append("the page shows no picture")
    ids = set(page["ids"])
    for link in page["links"]:
        href = link["href"]
        if href.startswith("#"):
            if urllib.parse.unquote(href[1:]) not in ids:
                problems.append(f"the link {href} (\"{link['text']}\") has no target on the page")
        elif not re.match(r"^[a-z][a-z0-9+.-]*:", href, re.I):
            file = urllib.parse.unquote(href.split("#")[0])
            if file and not (folder / file).exists():
                problems.append(f"the link {href} (\"{link['text']}\") names a file that is not beside the page")
    listed = {urllib.parse.unquote(href[1:]) for href in page["contents"]}
    if not listed:
        problems.append("the page has no table of contents (links after the heading #contents)")
    for s in page["sections"]:
        if not s["id"]:
            problems.append(f"the section \"{s['text']}\" has no id")
        elif s["id"] != "contents" and s["id"] not in listed:
            problems.append(f"the section \"{s['text']}\" (#{s['id']}) is not in the table of contents")
    if page["scrollWidth"] > page["width"]:
        problems.append(f"{where}: the page is {page['scrollWidth']} px wide in a {page['width']} px window")
    for w in page["wide"][:10]:
        problems.append(f"{where}: wider than the window: {w}")
    if f"バージョン {version}" not in page["aboutText"]:
        problems.append(f"the section #about does not show \"バージョン {version}\"")
    if not page["firstHistory"].strip().startswith(version):
        problems.append(f"the newest entry of #history is not version {version}: \"{page['firstHistory'][:60]}\"")
    return problems


def main():
    args = sys.argv[1:]
    version = None
    if "--version" in args:
        i = args.index("--version")
        version = args[i + 1]
        del args[i:i + 2]
    if len(args) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = pathlib.Path(__file__).resolve().parent.parent
    if version is None:
        found = re.search(r'^set\(FB_EDIT_VERSION "([^"]+)"\)', (root / "CMakeLists.txt").read_text(), re.M)
        version = found.group(1)
    if not os.access(BROWSER, os.X_OK):
        print(f"check-guide-page: {BROWSER} not found (scripts/install-deps.sh all installs chromium)", file=sys.stderr)
        return 1

    work = pathlib.Path(tempfile.mkdtemp(prefix="fbedit-guide-page."))
    try:
        source = pathlib.Path(args[0])
        if source.is_dir():
            folder = source
        else:
            unpacked = work / "zip"
            with zipfile.ZipFile(source) as z:
                z.extractall(unpacked)
            # The release zip holds one folder, FB_EDIT-<version>, with the page in it.
            folder = unpacked / f"FB_EDIT-{version}"
            loose = sorted(p.name for p in unpacked.iterdir() if p != folder)
            if loose:
                print(f"check-guide-page: {source} holds {', '.join(loose)} beside its folder {folder.name}",
                      file=sys.stderr)
                return 1
        page = folder / PAGE
        if not page.is_file():
            print(f"check-guide-page: {page} not found", file=sys.stderr)
            return 1
        profile = work / "profile"
        profile.mkdir()
        browser = Browser(str(profile))
        problems = []
        try:
            for scale in (1, 1.5):
                problems += problems_of(inspect(browser, page.resolve().as_uri(), scale), folder, scale, version)
        except RuntimeError as e:
            problems.append(str(e))
            log = work / "chromium.log"
            if log.exists():
                sys.stderr.write(log.read_text(errors="replace")[-3000:])
        finally:
            browser.close()
        for p in dict.fromkeys(problems):  # once each, in order
            print(f"!!! {PAGE}: {p}")
        if problems:
            return 1
        print(f"{PAGE} ({source}): every picture loads, every link has its target, "
              f"nothing is wider than {WIDTH} px, version {version}")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
