#!/usr/bin/env python3
"""Writes velmar-cli's man pages and shell completions from the program's own
--help, so that every subcommand and option the program has appears in them.

    make_cli_docs.py PROGRAM VERSION DATE TEMPLATE_DIR OUT_DIR

TEMPLATE_DIR holds velmar-cli.LANG.1.in (man pages with @COMMANDS@,
@VERSION@ and @DATE@) and velmar-cli.en.summaries (English one-line
summaries of the commands, "path<TAB>text"; a command without one keeps the
program's own text). OUT_DIR receives velmar-cli.LANG.1, velmar-cli.bash and
_velmar-cli (zsh).
"""

import os
import re
import subprocess
import sys
from pathlib import Path

SECTION = re.compile(r"^(Options|Positionals|Subcommands):\s*$")
TYPE_WORD = re.compile(r"^(TEXT|INT|UINT|FLOAT|NUMBER|BOOLEAN|PATH|FILE|DIR)\b")


class Command:
    def __init__(self, path, summary):
        self.path = path          # ["export", "kmi"]
        self.summary = summary    # the first line of its help
        self.usage = ""
        self.options = []         # (names, value, text)
        self.positionals = []     # (name, value, text)
        self.children = []


def run_help(program, path):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    out = subprocess.run([program, *path, "--help"], capture_output=True, text=True, env=env,
                         check=True).stdout
    return out.splitlines()


def parse_entries(lines):
    """The entries of one section: (name column, description)."""
    entries = []
    for line in lines:
        if not line.strip():
            continue
        indent = len(line) - len(line.lstrip(" "))
        if indent >= 10 and entries:
            # A description on its own line under a long name.
            name, text = entries[-1]
            entries[-1] = (name, (text + " " + line.strip()).strip())
            continue
        parts = re.split(r"\s{2,}", line.strip(), maxsplit=1)
        entries.append((parts[0], parts[1] if len(parts) > 1 else ""))
    return entries


def read_command(program, path, summary):
    lines = run_help(program, path)
    cmd = Command(path, summary or (lines[0] if lines else ""))
    sections = {}
    current = None
    for line in lines:
        if line.startswith("Usage:"):
            usage = line[len("Usage:"):].strip().split(None, 1)
            cmd.usage = " ".join(["velmar-cli"] + usage[1:])
            continue
        m = SECTION.match(line)
        if m:
            current = m.group(1)
            sections[current] = []
        elif current is not None:
            if line and not line.startswith(" "):
                current = None
            else:
                sections[current].append(line)
    for name, text in parse_entries(sections.get("Options", [])):
        words = name.split(None, 1)
        names = words[0].split(",")
        value = words[1] if len(words) > 1 else ""
        cmd.options.append((names, value, text))
    for name, text in parse_entries(sections.get("Positionals", [])):
        words = name.split(None, 1)
        cmd.positionals.append((words[0], words[1] if len(words) > 1 else "", text))
    for name, text in parse_entries(sections.get("Subcommands", [])):
        cmd.children.append(read_command(program, path + [name], text))
    return cmd


def walk(cmd):
    yield cmd
    for child in cmd.children:
        yield from walk(child)


# ------------------------------------------------------------------ man pages

def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def man_commands(root, summaries, subcommands_word):
    out = []
    for cmd in walk(root):
        if not cmd.path:
            continue
        key = " ".join(cmd.path)
        out.append('.SS "%s"' % roff(cmd.usage))
        summary = summaries.get(key, cmd.summary)
        out.append(roff(summary))
        if summary != cmd.summary:
            out.append(".br")
            out.append(roff(cmd.summary))
        if cmd.children:
            out.append(".PP")
            out.append(subcommands_word + ": " +
                       ", ".join("\\fB%s\\fR" % roff(c.path[-1]) for c in cmd.children))
        for name, value, text in cmd.positionals:
            out.append(".TP")
            out.append("\\fI%s\\fR" % roff(name))
            out.append(roff(text))
        for names, value, text in cmd.options:
            if "--help" in names:
                continue
            out.append(".TP")
            shown = ", ".join("\\fB%s\\fR" % roff(n) for n in names)
            if value:
                shown += " \\fI%s\\fR" % roff(value)
            out.append(shown)
            out.append(roff(text))
    return "\n".join(out)


# ------------------------------------------------------------------ completion

def value_kind(names, value):
    """What an option's value is: "dir", "file" or "" (free text); None for a flag."""
    if not value or not TYPE_WORD.match(value):
        return None
    long = [n for n in names if n.startswith("--")]
    name = long[0] if long else names[0]
    if re.search(r"home|dir", name):
        return "dir"
    if re.search(r"out|file|db", name):
        return "file"
    return ""


def option_words(cmd):
    return [n for names, _, _ in cmd.options for n in names]


def bash_completion(root):
    subcommands, options, values = [], [], []
    for cmd in walk(root):
        # Keys start with the program's name: bash has no empty keys.
        key = " ".join(["velmar-cli"] + cmd.path)
        subcommands.append('  [%s]=%s' % (shell_quote(key),
                           shell_quote(" ".join(c.path[-1] for c in cmd.children))))
        options.append('  [%s]=%s' % (shell_quote(key), shell_quote(" ".join(option_words(cmd)))))
        for names, value, _ in cmd.options:
            kind = value_kind(names, value)
            if kind is not None:
                for n in names:
                    values.append('  [%s]=%s' % (shell_quote(key + " " + n),
                                                 shell_quote(kind or "text")))
        archives = any(p[0] == "ARCHIVE" for p in cmd.positionals)
        if archives:
            values.append('  [%s]=lzh' % shell_quote(key + " ARG"))
    return BASH_TEMPLATE % ("\n".join(subcommands), "\n".join(options), "\n".join(values))


def shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


BASH_TEMPLATE = r"""# bash completion for velmar-cli (made from its --help)

declare -gA _velmar_cli_subcommands=(
%s
)
declare -gA _velmar_cli_options=(
%s
)
# Options that take a value: what the value is (dir, file, text); "ARG": the
# command's positional argument.
declare -gA _velmar_cli_values=(
%s
)

_velmar_cli() {
  local cur prev path=velmar-cli word i
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev=""
  (( COMP_CWORD > 0 )) && prev="${COMP_WORDS[COMP_CWORD-1]}"
  # The command path: the words that name a subcommand of the path so far.
  for (( i = 1; i < COMP_CWORD; i++ )); do
    word="${COMP_WORDS[i]}"
    if [[ " ${_velmar_cli_subcommands[$path]} " == *" $word "* ]]; then
      path="$path $word"
    fi
  done
  local kind="${_velmar_cli_values[$path $prev]-}"
  case "$kind" in
    dir) COMPREPLY=($(compgen -d -- "$cur")); compopt -o filenames 2>/dev/null; return ;;
    file) COMPREPLY=($(compgen -f -- "$cur")); compopt -o filenames 2>/dev/null; return ;;
    text) COMPREPLY=(); return ;;
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "${_velmar_cli_options[$path]} --help" -- "$cur"))
  elif [[ -n "${_velmar_cli_subcommands[$path]}" ]]; then
    COMPREPLY=($(compgen -W "${_velmar_cli_subcommands[$path]}" -- "$cur"))
  elif [[ -n "${_velmar_cli_values[$path ARG]-}" ]]; then
    COMPREPLY=($(compgen -f -X '!*.[lL][zZ][hH]' -- "$cur") $(compgen -d -- "$cur"))
    compopt -o filenames 2>/dev/null
  fi
}
complete -F _velmar_cli velmar-cli
"""


def zsh_spec(names, value, text):
    text = text.replace("\\", "\\\\").replace("[", "\\[").replace("]", "\\]").replace(":", "\\:")
    kind = value_kind(names, value)
    action = ""
    if kind is not None:
        action = {"dir": ":DIR:_files -/", "file": ":FILE:_files"}.get(kind, ":VALUE: ")
    if len(names) > 1:
        exclusive = "(" + " ".join(names) + ")"
        return shell_quote(exclusive) + "{" + ",".join(names) + "}" + shell_quote(
            "[" + text + "]" + action)
    return shell_quote(names[0] + "[" + text + "]" + action)


def zsh_function_name(cmd):
    return "_velmar-cli" + "".join("_" + p for p in cmd.path)


def zsh_completion(root):
    out = ["#compdef velmar-cli", "# zsh completion for velmar-cli (made from its --help)", ""]
    for cmd in walk(root):
        out.append("%s() {" % zsh_function_name(cmd))
        specs = [zsh_spec(n, v, t) for n, v, t in cmd.options]
        if cmd.children:
            out.append("  local curcontext=\"$curcontext\" state line")
            out.append("  typeset -A opt_args")
            out.append("  _arguments -C \\")
            for s in specs:
                out.append("    %s \\" % s)
            out.append("    '1:command:->command' '*::argument:->argument'")
            out.append("  case $state in")
            out.append("    command)")
            out.append("      local -a commands=(")
            for c in cmd.children:
                out.append("        %s" % shell_quote(c.path[-1] + ":" + c.summary.replace(":", "\\:")))
            out.append("      )")
            out.append("      _describe -t commands command commands ;;")
            out.append("    argument)")
            out.append("      case $line[1] in")
            for c in cmd.children:
                out.append("        %s) %s ;;" % (c.path[-1], zsh_function_name(c)))
            out.append("      esac ;;")
            out.append("  esac")
        else:
            positional = []
            for name, value, text in cmd.positionals:
                action = "_files -g '*.(lzh|LZH)'" if name == "ARCHIVE" else " "
                positional.append(shell_quote(":" + name + ":" + action))
            out.append("  _arguments " + " \\\n    ".join(specs + positional))
        out.append("}")
        out.append("")
    out.append('_velmar-cli "$@"')
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 6:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    program, version, date, templates, out_dir = argv[1:]
    templates, out_dir = Path(templates), Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    root = read_command(program, [], "")
    summaries = {}
    summary_file = templates / "velmar-cli.en.summaries"
    for line in summary_file.read_text(encoding="utf-8").splitlines():
        if "\t" in line and not line.startswith("#"):
            key, text = line.split("\t", 1)
            summaries[key.strip()] = text.strip()
    for template in sorted(templates.glob("velmar-cli.*.1.in")):
        lang = template.name.split(".")[1]
        page = template.read_text(encoding="utf-8")
        page = page.replace("@VERSION@", version).replace("@DATE@", date)
        english = lang == "en"
        page = page.replace("@COMMANDS@", man_commands(root, summaries if english else {},
                                                       "Subcommands" if english else "サブコマンド"))
        (out_dir / ("velmar-cli.%s.1" % lang)).write_text(page, encoding="utf-8")
    (out_dir / "velmar-cli.bash").write_text(bash_completion(root), encoding="utf-8")
    (out_dir / "_velmar-cli").write_text(zsh_completion(root), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
