#!/usr/bin/env python3
"""Renders the installed man pages with man -l and checks that they hold every
command and option the programs' own --help lists (found by walking
velmar-cli's subcommands), and that they render without troff warnings.

    check_man_pages.py PREFIX
"""

import os
import re
import subprocess
import sys
from pathlib import Path

ENV = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="200", QT_QPA_PLATFORM="offscreen")


def help_text(program, *args):
    return subprocess.run([program, *args, "--help"], capture_output=True, text=True, env=ENV,
                          check=True).stdout


def section(text, title):
    """The names at the start of each line of a help section."""
    names, inside = [], False
    for line in text.splitlines():
        if line.strip() == title + ":":
            inside = True
        elif inside and line.startswith("  ") and not line.startswith("          "):
            names.append(line.split()[0])
        elif inside and line and not line.startswith(" "):
            inside = False
    return names


def cli_tree(program, path=()):
    """Every command path and the long options of each, from --help."""
    text = help_text(program, *path)
    options = [n for entry in section(text, "Options") for n in entry.split(",")
               if n.startswith("--") and n != "--help"]
    yield path, options
    for name in section(text, "Subcommands"):
        yield from cli_tree(program, path + (name,))


def render(page):
    run = subprocess.run(["man", "-l", "-P", "cat", str(page)], capture_output=True, text=True,
                         env=ENV)
    # Bold and underline by overstriking, should man keep them.
    text = re.sub(r".\x08", "", run.stdout)
    return run.returncode, text, run.stderr


def main(prefix):
    prefix = Path(prefix)
    cli = prefix / "bin" / "velmar-cli"
    desktop = prefix / "bin" / "velmar"
    tree = list(cli_tree(str(cli)))
    desktop_options = re.findall(r"(--[a-z][a-z-]*)", help_text(str(desktop)))
    expected = {
        "velmar-cli": [("velmar-cli " + " ".join(path)).strip() for path, _ in tree] +
                      [o for _, options in tree for o in options] + ["--version"],
        "velmar": sorted(set(desktop_options)),
    }
    failures = []
    for lang_dir in ["man1", "ja/man1"]:
        for program, words in expected.items():
            page = prefix / "share" / "man" / lang_dir / (program + ".1.gz")
            status, text, errors = render(page)
            if status != 0 or errors.strip():
                failures.append(f"{page}: man -l failed ({status}): {errors.strip()}")
                continue
            flat = " ".join(text.split())
            for word in words:
                if not re.search(re.escape(word) + r"(?![\w-])", flat):
                    failures.append(f"{page}: no {word}")
    # Sanity of the walk itself: a tool with commands has been read.
    if len(tree) < 2:
        failures.append("velmar-cli --help lists no commands")
    for f in failures:
        print("FAILED:", f)
    print(f"{len(tree) - 1} commands checked in 4 pages")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
