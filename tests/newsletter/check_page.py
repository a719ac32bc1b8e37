#!/usr/bin/env python3
"""Checks a newsletter page against velmar-cli, as a reader of the page sees it.

  check_page.py cells --cli CLI --home HOME PAGE
      Parses PAGE with an HTML parser and compares the labels, the table of
      contents, every race's titles, pattern, table cells and tickets with
      `velmar-cli races` and `velmar-cli predict --json` of that race.
  check_page.py browser --chromium CHROMIUM --home HOME --screenshot PNG PAGE
      Renders PAGE in headless Chromium: every race table is in the DOM with a
      row per runner, and the screenshot is not blank.

Prints what differs and exits 1 on any difference.
"""

import argparse
import json
import os
import math
import re
import subprocess
import sys
import tempfile
import zlib
from html.parser import HTMLParser

HEADERS = ["印", "枠", "馬", "馬　名", "斤量", "騎手", "展開パターン", "タイプ", "人気",
           "勝利P", "回収P", "合計P"]
MARKS = ["◎", "○", "▲", "△", "×", "×"]
PATTERNS = {1: "本命", 2: "順当", 3: "波乱", 4: "大穴"}
VOID = {"br", "meta", "img", "hr", "input", "link", "wbr", "col", "area", "base", "source"}


class Node:
    def __init__(self, tag, attrs, parent):
        self.tag = tag
        self.attrs = dict(attrs)
        self.parent = parent
        self.children = []  # Nodes and strings

    def text(self):
        out = []
        for c in self.children:
            if isinstance(c, str):
                out.append(c)
            elif c.tag == "br":
                out.append("\n")
            else:
                out.append(c.text())
        return "".join(out)

    def find_all(self, tag, cls=None):
        found = []
        for c in self.children:
            if isinstance(c, Node):
                if c.tag == tag and (cls is None or cls in c.attrs.get("class", "").split()):
                    found.append(c)
                found.extend(c.find_all(tag, cls))
        return found

    def elements(self):
        return [c for c in self.children if isinstance(c, Node)]


class TreeBuilder(HTMLParser):
    """A small DOM; an end tag that closes nothing open is a fault of the page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node("#document", [], None)
        self.current = self.root
        self.faults = []

    def handle_starttag(self, tag, attrs):
        node = Node(tag, attrs, self.current)
        self.current.children.append(node)
        if tag not in VOID:
            self.current = node

    def handle_startendtag(self, tag, attrs):
        self.current.children.append(Node(tag, attrs, self.current))

    def handle_endtag(self, tag):
        node = self.current
        while node is not None and node.tag != tag:
            node = node.parent
        if node is None:
            self.faults.append("end tag </%s> closes nothing" % tag)
            return
        if node is not self.current:
            self.faults.append("</%s> closes <%s> too" % (tag, self.current.tag))
        self.current = node.parent

    def handle_data(self, data):
        self.current.children.append(data)


def parse(html):
    builder = TreeBuilder()
    builder.feed(html)
    builder.close()
    return builder.root, builder.faults


def run(args):
    done = subprocess.run(args, capture_output=True)
    if done.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(args), done.returncode,
                                         done.stderr.decode("utf-8", "replace")))
    return done.stdout.decode("utf-8")


def expected_races(cli, home):
    """The labelled races: grouped by venue in order of first appearance,
    at most three venues, while the races keep the first race's date."""
    out = run([cli, "races", "--home", home])
    venues = []
    for line in out.splitlines():
        k, _caption, title1, title2 = line.split("\t")
        m = re.match(r"\d+回(.+?)\d+日目", title1)
        venue = m.group(1) if m else ""
        date = title2.split(" ")[0]
        if not venues:
            first_date = date
        if date != first_date:
            break
        names = [v["name"] for v in venues]
        if venue not in names:
            if len(venues) == 3:
                continue
            venues.append({"name": venue, "races": []})
            names.append(venue)
        v = names.index(venue)
        label = "abc"[v] + str(len(venues[v]["races"]) + 1)
        venues[v]["races"].append({"k": int(k), "label": label, "title1": title1,
                                   "title2": title2})
    return venues


def full_width_change(change):
    return change.replace("ﾄﾗｯｸ", "トラック")


def expected_row(p, runner):
    h = runner["horse"]
    mark = ""
    for u, marked in enumerate(p["marks"]):
        if marked == h and h != 0:
            mark = MARKS[u]
            break
    style, change = runner["runningStyle"], full_width_change(runner["distanceChange"])
    styled = style + "・" + change if style and change else (style or change)
    popularity = "%d位" % runner["oddsRank"] if runner["oddsRank"] > 0 else ""
    # Win, return and total points with one decimal, for a runner with a chance.
    points = ["", "", ""]
    if runner.get("winChance") is not None:
        win, ret = runner["winPoints"], runner["returnPoints"]
        points = [one_decimal(win), one_decimal(ret), one_decimal(win + ret)]
    return [mark, runner["frame"], str(h), runner["name"], runner["weight"], runner["jockey"],
            styled, "", popularity] + points


def one_decimal(v):
    # Half away from zero, as the program's "#0.0" format rounds.
    r = math.floor(abs(v) * 10.0 + 0.5) / 10.0
    return "%.1f" % (r if v >= 0 else -r)


def style_of(td, prop):
    for part in td.attrs.get("style", "").split(";"):
        if ":" in part:
            name, value = part.split(":", 1)
            if name.strip() == prop:
                return value.strip().upper()
    return None


class Report:
    def __init__(self):
        self.faults = []

    def eq(self, where, got, want):
        if got != want:
            self.faults.append("%s: page has %r, expected %r" % (where, got, want))


def check_cells(args):
    with open(args.page, "rb") as f:
        raw = f.read()
    report = Report()
    html = raw.decode("utf-8")
    root, faults = parse(html)
    report.faults.extend(faults)
    report.eq("charset", bool(re.search(rb'<meta charset="utf-8">', raw[:512])), True)
    report.eq("scripts", root.find_all("script"), [])
    for tag, attr in (("link", "href"), ("img", "src"), ("iframe", "src")):
        report.eq("external <%s>" % tag, [n.attrs.get(attr) for n in root.find_all(tag)], [])
    report.eq("style sheets", len(root.find_all("style")), 1)

    venues = expected_races(args.cli, args.home)
    labels = [r["label"] for v in venues for r in v["races"]]

    # Table of contents: per venue the labels in order, each linking to its race.
    nav = root.find_all("nav")
    report.eq("table of contents", len(nav), 1)
    toc_venues = nav[0].find_all("div", "toc-venue") if nav else []
    report.eq("venues in the contents", [d.find_all("h3")[0].text() for d in toc_venues],
              [v["name"] for v in venues])
    toc_links = [a.attrs.get("href") for a in nav[0].find_all("a")] if nav else []
    report.eq("contents links", toc_links, ["#" + label for label in labels])
    toc_labels = [s.text() for s in nav[0].find_all("span", "label")] if nav else []
    report.eq("contents labels", toc_labels, labels)
    # Each entry: the label, then the race number.
    numbers = [re.search(r"(\d+)R", r["title1"]) for v in venues for r in v["races"]]
    report.eq("contents race numbers",
              [a.text()[:len(lb) + len(str(int(n.group(1)))) + 2]
               for a, lb, n in zip(nav[0].find_all("a"), labels, numbers)] if nav else [],
              ["%s%dR " % (lb, int(n.group(1))) for lb, n in zip(labels, numbers)])

    sections = root.find_all("section", "race")
    report.eq("race anchors", [s.attrs.get("id") for s in sections], labels)
    ids = [n.attrs["id"] for n in root.find_all("section") + root.find_all("header")
           if "id" in n.attrs]
    report.eq("unique ids", len(ids), len(set(ids)))

    by_label = {s.attrs.get("id"): s for s in sections}
    for venue in venues:
        for race in venue["races"]:
            section = by_label.get(race["label"])
            if section is None:
                continue
            check_race(report, args, race, section)

    for fault in report.faults:
        print(fault)
    races = len(labels)
    print("%d races checked, %d differences" % (races, len(report.faults)))
    return 1 if report.faults or races == 0 else 0


def check_race(report, args, race, section):
    where = race["label"]
    p = json.loads(run([args.cli, "predict", "--json", "--home", args.home,
                        "--race", str(race["k"])]))
    h3 = section.find_all("h3")[0]
    report.eq(where + " title 1", h3.text(), race["label"] + race["title1"])
    report.eq(where + " title 2", section.find_all("p", "title2")[0].text(), race["title2"])
    marked = any(m != 0 for m in p["marks"])
    pattern = PATTERNS.get(p["pattern"], "") if marked else ""
    report.eq(where + " pattern", section.find_all("span", "pattern-name")[0].text(),
              pattern or "－")

    tables = section.find_all("table")
    report.eq(where + " tables", len(tables), 1)
    if not tables:
        return
    report.eq(where + " headers", [th.text() for th in tables[0].find_all("th")], HEADERS)
    rows = tables[0].find_all("tbody")[0].find_all("tr")
    report.eq(where + " rows", len(rows), len(p["runners"]))
    for i, (tr, runner) in enumerate(zip(rows, p["runners"])):
        tds = tr.find_all("td")
        got = [td.text() for td in tds]
        report.eq("%s horse %d cells" % (where, i + 1), got, expected_row(p, runner))
        if len(tds) != 12:
            continue
        # The bracket colours of the main grid's 枠 cell.
        want_bg = p["colors"][i][0].upper()
        report.eq("%s horse %d frame colour" % (where, i + 1), style_of(tds[1], "background-color"),
                  None if want_bg == "#FFFFFF" else want_bg)
        # 展開パターン and タイプ are grey where nothing could be judged.
        grey = None if got[6] else "#DDDDDD"
        report.eq("%s horse %d style colour" % (where, i + 1),
                  [style_of(tds[6], "background-color"), style_of(tds[7], "background-color")],
                  [grey, grey])
        # Marks, frames and numbers centred or right-aligned as in the grid.
        aligns = [[p_.attrs.get("class") for p_ in td.find_all("p")] for td in tds]
        want_aligns = [["center"] if got[0] else [], ["center"], ["right"], [], ["center"], [],
                       [], [], ["right"] if got[8] else []] + [["right"] if got[9] else []] * 3
        report.eq("%s horse %d alignment" % (where, i + 1), aligns, want_aligns)

    pres = section.find_all("pre", "tickets")
    report.eq(where + " tickets", pres[0].text().split("\n") if pres else None, p["betText"])


# ---------------------------------------------------------------- browser

def png_pixels(path):
    """Width, height and RGB rows of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("%s is not a PNG" % path)
    pos, idat = 8, b""
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, color_type = body[8], body[9]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or color_type not in (2, 6):
        sys.exit("unexpected PNG format (depth %d, colour type %d)" % (depth, color_type))
    bpp = 3 if color_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, bpp, rows


def check_browser(args):
    faults = []
    url = "file://" + os.path.abspath(args.page)
    with tempfile.TemporaryDirectory() as profile:
        flags = [args.chromium, "--headless=new", "--no-sandbox", "--disable-gpu",
                 "--no-first-run", "--user-data-dir=" + profile, "--hide-scrollbars"]
        dom = run(flags + ["--dump-dom", url])
        run(flags + ["--window-size=1200,1800", "--screenshot=" + args.screenshot, url])

    root, _ = parse(dom)
    venues = expected_races(args.cli, args.home)
    sections = {s.attrs.get("id"): s for s in root.find_all("section", "race")}
    races = 0
    for venue in venues:
        for race in venue["races"]:
            races += 1
            p = json.loads(run([args.cli, "predict", "--json", "--home", args.home,
                                "--race", str(race["k"])]))
            section = sections.get(race["label"])
            if section is None:
                faults.append("%s: no race section in the DOM" % race["label"])
                continue
            tables = section.find_all("table")
            bodies = tables[0].find_all("tbody") if tables else []
            rows = bodies[0].find_all("tr") if bodies else []
            if len(rows) != len(p["runners"]):
                faults.append("%s: %d rows in the DOM, %d runners" % (race["label"], len(rows),
                                                                       len(p["runners"])))
            names = [tr.find_all("td")[3].text() for tr in rows if len(tr.find_all("td")) == 12]
            want = [r["name"] for r in p["runners"]]
            if names != want:
                faults.append("%s: names in the DOM %r, expected %r" % (race["label"], names,
                                                                          want))

    # Not blank: much of the picture is drawn, in more than one colour, and
    # the header cells' orange shows.
    width, height, bpp, rows = png_pixels(args.screenshot)
    drawn = 0
    colours = set()
    orange = 0
    for row in rows[::2]:
        for x in range(0, width * bpp, bpp * 2):
            r, g, b = row[x], row[x + 1], row[x + 2]
            colours.add((r >> 4, g >> 4, b >> 4))
            if (r, g, b) != (255, 255, 255):
                drawn += 1
            if r > 240 and 150 < g < 240 and b < 120:
                orange += 1
    sampled = ((height + 1) // 2) * ((width + 1) // 2)
    if drawn < sampled // 50:
        faults.append("screenshot is nearly blank: %d of %d pixels drawn" % (drawn, sampled))
    if len(colours) < 8:
        faults.append("screenshot has only %d colours" % len(colours))
    if orange == 0:
        faults.append("screenshot shows no header cell")

    for fault in faults:
        print(fault)
    print("%d races in the DOM checked; screenshot %dx%d, %d of %d pixels drawn; %d differences"
          % (races, width, height, drawn, sampled, len(faults)))
    return 1 if faults or races == 0 else 0


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="command", required=True)
    cells = sub.add_parser("cells")
    cells.add_argument("--cli", required=True)
    cells.add_argument("--home", required=True)
    cells.add_argument("page")
    browser = sub.add_parser("browser")
    browser.add_argument("--cli", required=True)
    browser.add_argument("--chromium", required=True)
    browser.add_argument("--home", required=True)
    browser.add_argument("--screenshot", required=True)
    browser.add_argument("page")
    args = ap.parse_args()
    return check_cells(args) if args.command == "cells" else check_browser(args)


if __name__ == "__main__":
    sys.exit(main())
