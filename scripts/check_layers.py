#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer it must not see.

Layers, lowest first (a layer sees itself and the layers before it):

    data < engine < history < bets < present < session < widgets < views < app

present turns a prediction into what is shown (cell texts, colours, sizes);
it is Qt-free like the rest of the core. online sits over data only: it sees
data, and data, engine, history, bets and present never see it. velmar-cli
(cli) sees the core (data, engine, history, bets, present, online, session) and nothing of the Qt layers. No folder of the core, nor cli,
includes a Qt header, and only the platform seam (data/platform_*.cpp)
includes a system header. Folders that do not exist are skipped.

Usage: check_layers.py SRC_DIR
"""

import re
import sys
from pathlib import Path

CHAIN = ["data", "engine", "history", "bets", "present", "session", "widgets", "views", "app"]
CORE = {"data", "engine", "history", "bets", "present", "online", "session", "cli"}


def allowed_layers():
    allowed = {}
    for i, layer in enumerate(CHAIN):
        allowed[layer] = set(CHAIN[: i + 1])
    allowed["online"] = {"data", "online"}
    for layer in CHAIN[CHAIN.index("session") :]:
        allowed[layer].add("online")
    allowed["cli"] = CORE
    return allowed


# Includes against the order that are still being moved, with the reason.
# An entry that no longer matches anything is reported so it can go.
PENDING: dict = {}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Qt\w*/)?Q[A-Za-z]\w*(\.h)?$")
SOURCES = {".h", ".hpp", ".cpp", ".cc"}
SYSTEM_HEADER = re.compile(
    r"^(unistd|fcntl|dlfcn|iconv|locale|langinfo|pwd|poll|spawn|dirent|termios|signal|"
    r"windows|io|direct)\.h$|^(sys|netinet|arpa)/")
SEAM = re.compile(r"^platform_\w+\.cpp$")


def violations(src: Path, pending_used: set):
    allowed = allowed_layers()
    layers = set(allowed)
    for folder in sorted(p for p in src.iterdir() if p.is_dir() and p.name in layers):
        layer = folder.name
        for path in sorted(folder.rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                bracket, header = m.groups()
                where = f"{path.relative_to(src.parent)}:{number}"
                if layer in CORE and bracket == "<" and QT_HEADER.match(header):
                    yield f"{where}: {layer} is Qt-free but includes <{header}>"
                    continue
                if (layer in CORE and bracket == "<" and SYSTEM_HEADER.match(header)
                        and not (layer == "data" and SEAM.match(path.name))):
                    yield f"{where}: <{header}> belongs behind the platform seam (data/platform.h)"
                    continue
                if bracket != '"' or "/" not in header:
                    continue
                target = header.split("/", 1)[0]
                if target in layers and target not in allowed[layer]:
                    if (layer, header) in PENDING:
                        pending_used.add((layer, header))
                        continue
                    yield f"{where}: {layer} must not include {header} ({layer} does not see {target})"


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    src = Path(argv[1])
    pending_used = set()
    found = list(violations(src, pending_used))
    for v in found:
        print(v)
    for (layer, header), why in PENDING.items():
        if (layer, header) not in pending_used:
            print(f"note: the pending entry {layer} -> {header} ({why}) is no longer needed")
    if found:
        print(f"{len(found)} include(s) against the layer order", file=sys.stderr)
        return 1
    print("layer order kept")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
