#!/usr/bin/env python3
"""Checks that a window's state is written only where it is owned.

usage: scripts/check-state-writes.py [--root DIR]

Each row of RULES names a state type, the headers that declare it and its parts, and the folders
that own it. The state's members are the data members of every class and struct those headers
declare (not their functions). A file outside the owning folders (under src/, tests/ or bench/)
that names the state type may read those members and call the parts' operations, but not write a
member directly: an assignment, an increment or a reset, emplace or clear of `x.member` or
`x->member`.

A row may narrow its members to those of some of the headers' types (`types`), count a write only
where the member is reached through one of the state's accessors (`reached`), and name the writable
handles on the state that only its owners may take: the operations that hand one out
(`owner_calls`) and references to its types that are not const (`owner_types`).

Prints one line per write ("path:line: writes PinView member `locked_` (owned by src/pin_window/)")
or handle ("path:line: takes a writable CaptureView `AnnotationEditor&` (owned by ...)") and exits
1 when there is one; a header of a row that is missing is a fault too.
"""
import argparse
import re
import sys
from pathlib import Path
from typing import NamedTuple


class Rule(NamedTuple):
    state: str  # the type a file must name for its writes to be looked at
    headers: tuple  # globs, from the root, of the headers that declare the state and its parts
    owners: tuple  # folders (or files), from the root, whose files may write the members
    types: tuple = ()  # only the members of these types count (none: every type of the headers)
    reached: str = ""  # an accessor a write's chain must go through to count (none: any chain)
    owner_calls: tuple = ()  # operations that hand out the state writable
    owner_types: tuple = ()  # types a reference may name only as const


RULES = [
    Rule("PinView", ("src/pin_window/pin_view.hpp", "src/pin_window/state/*.hpp"),
         ("src/pin_window/",)),
    Rule("MainWindowView", ("src/main_window/main_window_view.hpp", "src/main_window/state/*.hpp"),
         ("src/main_window/",)),
    Rule("CaptureView", ("src/capture_view/capture_view.hpp", "src/capture_view/state/*.hpp"),
         ("src/capture_view/", "src/capture_window/")),
    Rule("LongEditor", ("src/long_capture/editor/long_editor_view.hpp", "src/long_capture/editor/long_editor_state.hpp"),
         ("src/long_capture/editor/",)),
    # The annotation editor the capture view hosts: outside its owners it is read through the
    # host's const `editor()` and changed through `apply` (an editor operation) or the host's own
    # operations; the tests' setup helper is the one other place that puts states into it.
    Rule("CaptureView", ("src/annotation/editor/editor.hpp",),
         ("src/capture_view/", "src/capture_window/", "tests/capture_view/editor_setup.hpp"),
         types=("AnnotationEditor",), reached="editor()", owner_calls=("writable_editor",),
         owner_types=("AnnotationEditor",)),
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


def data_members(text, types=()):
    """The names of the data members of every class and struct in a header (of those in `types`
    when it names some)."""
    text = COMMENT_OR_STRING.sub(blank, text)
    names = set()
    for head in TYPE_HEAD.finditer(text):
        if text[:head.start()].rstrip().endswith("enum"):
            continue  # enumerators are no members
        if types and head.group(1) not in types:
            continue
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


def writes(text, members, reached=""):
    """(line, member) of each direct write of one of `members` (reached through the accessor
    `reached` when it names one)."""
    text = COMMENT_OR_STRING.sub(blank, text)
    names = "|".join(sorted(map(re.escape, members)))
    # The chain from the accessor to the member: members, calls and subscripts on the way.
    through = rf"{re.escape(reached)}\s*(?:(?:\.|->)\s*\w+\s*(?:\(\s*\)|\[[^\]]*\])*\s*)*?" if reached else ""
    # An increment written before its operand counts for the chain's last member only: the members
    # on the way there are the parts it goes through.
    pattern = re.compile(rf"{through}(?:\.|->)\s*({names})\b(?={ASSIGNED}|{MUTATED})"
                         rf"|(?:\+\+|--)\s*[\w.>()-]*{through}(?:\.|->)\s*({names})\b(?!\s*(?:\.|->|\())")
    for match in pattern.finditer(text):
        line = text.count("\n", 0, match.start(1) if match.group(1) else match.start()) + 1
        yield line, match.group(1) or match.group(2)


def writable_handles(text, rule, named_here):
    """(line, what) of each call of an operation that hands out the state writable and, in a file
    that names the state, of each reference to one of its types that is not const."""
    text = COMMENT_OR_STRING.sub(blank, text)
    found = []
    for call in rule.owner_calls:
        for match in re.finditer(rf"(?:\.|->)\s*({re.escape(call)})\s*\(", text):
            found.append((text.count("\n", 0, match.start()) + 1, call))
    for name in rule.owner_types if named_here else ():
        for match in re.finditer(rf"(?<![\w:])(?:\w+::)*{re.escape(name)}\s*&(?!&)", text):
            if not re.search(r"\bconst\s+$", text[:match.start()]):
                found.append((text.count("\n", 0, match.start()) + 1, name))
    return sorted(found)


def check(root):
    problems = []
    for rule in RULES:
        headers = sorted({path for pattern in rule.headers for path in root.glob(pattern)})
        missing = [pattern for pattern in rule.headers if not any(root.glob(pattern))]
        problems += [f"{pattern}: no header for the {rule.state} row" for pattern in missing]
        members = set()
        for header in headers:
            members |= data_members(header.read_text(encoding="utf-8"), rule.types)
        if not members:
            continue
        named = re.compile(rf"\b{re.escape(rule.state)}\b")
        for path in scanned_files(root):
            relative = path.relative_to(root).as_posix()
            if relative.startswith(rule.owners):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            named_here = bool(named.search(text))
            owners = ", ".join(rule.owners)
            if named_here:
                for line, member in writes(text, members, rule.reached):
                    problems.append(f"{relative}:{line}: writes {rule.state} member `{member}` (owned by {owners})")
            # A file may reach the state through a fixture without naming it: the operations that
            # hand it out writable are looked for everywhere.
            for line, handle in writable_handles(text, rule, named_here):
                what = f"`{handle}()`" if handle in rule.owner_calls else f"`{handle}&`"
                problems.append(f"{relative}:{line}: takes a writable {rule.state} {what} (owned by {owners})")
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
