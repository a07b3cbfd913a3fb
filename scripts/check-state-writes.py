#!/usr/bin/env python3
"""Checks that a window's state is written only where it is owned.

usage: scripts/check-state-writes.py [--root DIR]

Each row of RULES names a state type, the headers that declare it and its parts, and the folders
that own it. The state's members are the data members of every class and struct those headers
declare (not their functions). A file outside the owning folders (under src/, tests/ or bench/)
that names the state type may read those members and call the parts' operations, but not write a
member directly: an assignment, an increment or a reset, emplace or clear of `x.member` or
`x->member`.

Prints one line per write ("path:line: writes PinView member `locked_` (owned by src/pin_window/)")
and exits 1 when there is one; a header of a row that is missing is a fault too.
"""
import argparse
import re
import sys
from pathlib import Path
from typing import NamedTuple


class Rule(NamedTuple):
    state: str  # the type a file must name for its writes to be looked at
    headers: tuple  # globs, from the root, of the headers that declare the state and its parts
    owners: tuple  # folders, from the root, whose files may write the members


RULES = [
    Rule("PinView", ("src/pin_window/pin_view.hpp", "src/pin_window/state/*.hpp"),
         ("src/pin_window/",)),
    Rule("MainWindowView", ("src/main_window/main_window_view.hpp", "src/main_window/state/*.hpp"),
         ("src/main_window/",)),
    Rule("CaptureView", ("src/capture_view/capture_view.hpp", "src/capture_view/state/*.hpp"),
         ("src/capture_view/", "src/capture_window/")),
    Rule("LongEditor", ("src/long_capture/editor/long_editor_view.hpp", "src/long_capture/editor/long_editor_state.hpp"),
         ("src/long_capture/editor/",)),
]

SCANNED = ("src", "tests", "bench")
SOURCE_SUFFIXES = {".hpp", ".cpp", ".h", ".c"}
# Declarations in a class body that are no data members of its own.
NOT_MEMBERS = ("using ", "friend ", "template", "static ", "enum ", "class ", "struct ", "typedef ")
TYPE_HEAD = re.compile(r"\b(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::[^;{]*)?\{")
ASSIGNED = r"\s*(?:=(?!=)|\+=|-=|\*=|/=|%=|\|=|&=|\^=|<<=|>>=|\+\+|--)"
MUTATED = (r"\s*\.\s*(?:reset|emplace|clear|swap|assign|push_back|emplace_back|insert|erase)"
           r"\s*\(")
COMMENT_OR_STRING = re.compile(
    r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def blank(match):
    """A comment or literal blanked but for its line breaks, so that lines still count."""
    return re.sub(r"[^\n]", " ", match.group(0))


def body_at(text, open_brace):
    """The text between the brace at `open_brace` and its partner."""
    depth = 0
    for index in range(open_brace, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return text[open_brace + 1:index]
    return text[open_brace + 1:]


def top_level_statements(body):
    """The declarations directly in a class body, nested braces (function bodies, initialisers,
    nested types) left out of the text."""
    statements, current, depth = [], [], 0
    for char in body:
        if char == "{":
            depth += 1
        elif char == "}":
            depth -= 1
            if depth == 0:
                statements.append("".join(current))  # a function body ends a declaration
                current = []
        elif depth == 0:
            if char == ";":
                statements.append("".join(current))
                current = []
            else:
                current.append(char)
    return statements


def data_members(text):
    """The names of the data members of every class and struct in a header."""
    text = COMMENT_OR_STRING.sub(blank, text)
    names = set()
    for head in TYPE_HEAD.finditer(text):
        if text[:head.start()].rstrip().endswith("enum"):
            continue  # enumerators are no members
        for statement in top_level_statements(body_at(text, head.end() - 1)):
            statement = re.sub(r"\b(?:public|private|protected)\s*:", " ", statement).strip()
            declaration = statement.split("=")[0].strip()
            if not declaration or "(" in declaration or declaration.startswith(NOT_MEMBERS):
                continue
            name = re.search(r"(\w+)\s*(?:\[[^\]]*\])?\s*$", declaration)
            if name and " " in declaration.replace("\n", " ").strip():
                names.add(name.group(1))
    return names


def scanned_files(root):
    for folder in SCANNED:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                yield path


def writes(text, members):
    """(line, member) of each direct write of one of `members`."""
    text = COMMENT_OR_STRING.sub(blank, text)
    names = "|".join(sorted(map(re.escape, members)))
    # An increment written before its operand counts for the chain's last member only: the members
    # on the way there are the parts it goes through.
    pattern = re.compile(rf"(?:\.|->)\s*({names})\b(?={ASSIGNED}|{MUTATED})"
                         rf"|(?:\+\+|--)\s*[\w.>()-]*(?:\.|->)\s*({names})\b(?!\s*(?:\.|->|\())")
    for match in pattern.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, match.group(1) or match.group(2)


def check(root):
    problems = []
    for rule in RULES:
        headers = sorted({path for pattern in rule.headers for path in root.glob(pattern)})
        missing = [pattern for pattern in rule.headers if not any(root.glob(pattern))]
        problems += [f"{pattern}: no header for the {rule.state} row" for pattern in missing]
        members = set()
        for header in headers:
            members |= data_members(header.read_text(encoding="utf-8"))
        if not members:
            continue
        named = re.compile(rf"\b{re.escape(rule.state)}\b")
        for path in scanned_files(root):
            relative = path.relative_to(root).as_posix()
            if relative.startswith(rule.owners):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            if not named.search(text):
                continue
            for line, member in writes(text, members):
                problems.append(f"{relative}:{line}: writes {rule.state} member `{member}` "
                                f"(owned by {', '.join(rule.owners)})")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=Path(__file__).resolve().parent.parent, type=Path)
    arguments = parser.parse_args()
    problems = check(arguments.root)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
