#!/usr/bin/env python3
"""Checks that source folders include each other only along the edges of the layer table.

usage: scripts/check-layers.py [--root DIR] [--edges]

The table is the one under "## Layers" in docs/architecture.md:

    | folder | layer | may include |
    |---|---|---|
    | platform | 1 | core |
    | capture_window | 5 windows | layers 0-4 |

A folder may include its own headers and those of the folders in its row; `layers A-B` stands
for every folder whose layer number lies in that range, and `—` for none. Libraries under libs/ are
named by the prefix they are included with (libs/gif-codec/ is "gif_codec/...").

Prints one line per fault and exits 1 on: an include in src/ or libs/ along an edge the table lacks,
a benchmark including a file from tests/, a folder with no row, a row naming a folder without a row,
and a cycle in the table. Angle-bracket includes name system libraries and are not looked at.

With --edges it checks the table alone and prints, for the build, one line per folder that exists:
"<folder>: <folder> <folder> ...", the existing folders its row lets it include (ranges expanded).
src/CMakeLists.txt links each area library to those, so the build and this check read one table.
"""
import argparse
import os
import re
import sys
from pathlib import Path
from typing import NamedTuple

TABLE_DOCUMENT = Path("docs/architecture.md")
SECTION = "## Layers"
COLUMNS = ["folder", "layer", "may include"]
NO_FOLDERS = {"", "—", "-"}
LAYER_RANGE = re.compile(r"layers (\d+)-(\d+)")
LAYER_NUMBER = re.compile(r"(\d+)\b")
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = {".hpp", ".cpp", ".h", ".c"}


class Row(NamedTuple):
    line: int  # in the table document, for messages about the row
    layer: int
    may_include: list  # the cell's entries, ranges not yet expanded


def cells(line):
    return [cell.strip().strip("`").strip() for cell in line.strip().strip("|").split("|")]


def read_rows(text, problems):
    """The rows of the first table with the expected columns in the Layers section, by folder."""
    lines = text.splitlines()
    try:
        start = lines.index(SECTION) + 1
    except ValueError:
        problems.append(f'{TABLE_DOCUMENT}: no "{SECTION}" section')
        return {}
    rows = {}
    in_table = False
    for number, line in enumerate(lines[start:], start + 1):
        if line.startswith("#"):
            break
        if not line.lstrip().startswith("|"):
            if in_table:
                break
            continue
        row = cells(line)
        if not in_table:
            in_table = row == COLUMNS
            continue
        if set("".join(row)) <= set("-: "):
            continue  # the separator line under the header
        if len(row) != len(COLUMNS):
            problems.append(f"{TABLE_DOCUMENT}:{number}: a layer row needs {len(COLUMNS)} cells")
            continue
        folder, layer, may_include = row
        layer_number = LAYER_NUMBER.match(layer)
        if not layer_number:
            problems.append(
                f'{TABLE_DOCUMENT}:{number}: row "{folder}": layer "{layer}" is not a number')
            continue
        if folder in rows:
            problems.append(f'{TABLE_DOCUMENT}:{number}: folder "{folder}" has a second row')
            continue
        entries = [] if may_include in NO_FOLDERS else [e.strip() for e in may_include.split(",")]
        rows[folder] = Row(number, int(layer_number.group(1)), entries)
    if not in_table:
        problems.append(
            f'{TABLE_DOCUMENT}: no table with the columns {" | ".join(COLUMNS)} under "{SECTION}"')
    return rows


def allowed_edges(rows, problems):
    """For each folder, the other folders it may include, with `layers A-B` expanded."""
    edges = {}
    for folder, row in rows.items():
        targets = set()
        for entry in row.may_include:
            layer_range = LAYER_RANGE.fullmatch(entry)
            if layer_range:
                low, high = int(layer_range.group(1)), int(layer_range.group(2))
                targets |= {other for other, r in rows.items() if low <= r.layer <= high}
            elif entry in rows:
                targets.add(entry)
            else:
                problems.append(f'{TABLE_DOCUMENT}:{row.line}: row "{folder}" names "{entry}", '
                                "which has no row")
        targets.discard(folder)
        edges[folder] = targets
    return edges


def find_cycle(edges):
    """One cycle of the folder graph as a list of folders (first repeated at the end), or None."""
    done = set()
    path = []

    def visit(folder):
        if folder in path:
            return path[path.index(folder):] + [folder]
        if folder in done:
            return None
        path.append(folder)
        for target in sorted(edges[folder]):
            cycle = visit(target)
            if cycle:
                return cycle
        path.pop()
        done.add(folder)
        return None

    for folder in sorted(edges):
        cycle = visit(folder)
        if cycle:
            return cycle
    return None


def folder_dirs(root):
    """Every source folder with its directory: src/<folder>/ and libs/<library>/."""
    dirs = {}
    for top in ("src", "libs"):
        if (root / top).is_dir():
            for entry in sorted((root / top).iterdir()):
                if entry.is_dir():
                    dirs[entry.name.replace("-", "_") if top == "libs" else entry.name] = entry
    return dirs


def owner(root, path):
    """The folder name a file belongs to ("tests" for test files), or None outside them."""
    parts = path.relative_to(root).parts if path.is_relative_to(root) else ()
    if len(parts) >= 2 and parts[0] == "src":
        return parts[1]
    if len(parts) >= 2 and parts[0] == "libs":
        return parts[1].replace("-", "_")
    if parts and parts[0] == "tests":
        return "tests"
    return None


def included_owner(root, source, include, search_dirs):
    """Whose file an include names. A quoted include looks beside the including file first, as the
    compiler does, so "../pin/x.hpp" is caught too; then in the include directories."""
    beside = Path(os.path.normpath(source.parent / include))
    if beside.is_file():
        return owner(root, beside)
    for directory in search_dirs:
        if (directory / include).is_file():
            return owner(root, directory / include)
    return include.split("/", 1)[0] if "/" in include else None


def includes(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), 1):
        match = QUOTED_INCLUDE.match(line)
        if match:
            yield number, match.group(1)


def sources(directory):
    return sorted(p for p in directory.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())


def check_folder_includes(root, dirs, edges, problems):
    checked = 0
    for folder, directory in dirs.items():
        if folder not in edges:
            continue
        for path in sources(directory):
            checked += 1
            for number, include in includes(path):
                target = included_owner(root, path, include, [])
                if target in edges and target != folder and target not in edges[folder]:
                    problems.append(
                        f'{path.relative_to(root)}:{number}: include "{include}" '
                        f"(area {folder} → area {target} not in the layer table)")
    return checked


def check_bench_includes(root, problems):
    """Benchmarks stand on the library alone; a helper they share with the tests belongs in src/."""
    bench = root / "bench"
    if not bench.is_dir():
        return 0
    paths = sources(bench)
    for path in paths:
        for number, include in includes(path):
            if included_owner(root, path, include, [root / "tests"]) == "tests":
                problems.append(
                    f'{path.relative_to(root)}:{number}: include "{include}" '
                    "(bench → tests: benchmarks do not include test files)")
    return len(paths)


def print_edges(dirs, edges):
    for folder in sorted(dirs):
        print(f"{folder}: {' '.join(sorted(target for target in edges[folder] if target in dirs))}")


def report(problems):
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent,
                        help="the source tree (default: the one this script is in)")
    parser.add_argument("--edges", action="store_true",
                        help="check the table only and print each folder's allowed folders")
    arguments = parser.parse_args()
    root = Path(os.path.abspath(arguments.root))

    document = root / TABLE_DOCUMENT
    if not document.is_file():
        return report([f"{TABLE_DOCUMENT}: missing"])
    problems = []
    rows = read_rows(document.read_text(encoding="utf-8"), problems)
    if not rows:
        # Without a table every folder would be reported too, burying the one fault.
        return report(problems or [f"{TABLE_DOCUMENT}: the layer table has no rows"])
    edges = allowed_edges(rows, problems)
    cycle = find_cycle(edges)
    if cycle:
        problems.append(f"{TABLE_DOCUMENT}: the layer table has a cycle: {' → '.join(cycle)}")
    dirs = folder_dirs(root)
    for folder, directory in dirs.items():
        if folder not in rows:
            problems.append(
                f'{directory.relative_to(root)}: folder "{folder}" has no row in the layer table')
    if arguments.edges:
        if not problems:
            print_edges(dirs, edges)
        return report(problems)
    checked = check_folder_includes(root, dirs, edges, problems)
    checked += check_bench_includes(root, problems)
    if not problems:
        print(f"check-layers: {checked} files include along the layer table")
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
