#!/usr/bin/env python3
"""Runs scripts/check-layers.py on small generated trees: a clean one passes, each planted fault
is reported with exactly its own line, and --edges lists what the build links."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).resolve().parents[2] / "scripts" / "check-layers.py"

TABLE_HEADER = "## Layers\n\nSome words first.\n\n| folder | layer | may include |\n|---|---|---|\n"
TABLE_ROWS = {
    "core": "| core | 0 libs | — |",
    "kestrelwire": "| kestrelwire | 0 libs | — |",
    "gif_codec": "| gif_codec | 0 libs | — |",
    "platform": "| platform | 1 | core |",
    "image": "| image | 2 codecs | core, platform, gif_codec |",
    "capture_window": "| `capture_window` | 5 windows | layers 0-2, kestrelwire |",
    "main_window": "| main_window | 5 | layers 0-2 |",
}
# Line of each row in the generated document (the header and separator take lines 5 and 6).
ROW_LINE = {folder: 7 + index for index, folder in enumerate(TABLE_ROWS)}

# Every kind of include the checker must let pass: own folder, a listed folder, a range, a library
# by its include prefix (libs/gif-codec is "gif_codec/..."), a file beside the includer, a system
# header in angle brackets, and a benchmark including library headers.
CLEAN_FILES = {
    "src/core/error.hpp": "#pragma once\n",
    "src/core/error.cpp": '#include "core/error.hpp"\n',
    "src/platform/display.hpp": '#pragma once\n#include "core/error.hpp"\n#include <vector>\n',
    "src/image/png.hpp": '#include "platform/display.hpp"\n#include "gif_codec/palette.hpp"\n',
    "src/image/webp/lossy.cpp": '#include "lossless.hpp"\n#include "image/png.hpp"\n',
    "src/image/webp/lossless.hpp": "#include <QImage>\n#include <capture_window/canvas.hpp>\n",
    "src/capture_window/canvas.cpp": (
        '#include "capture_window/canvas.hpp"\n'
        '#include "image/png.hpp"\n'
        '#include "kestrelwire/core/matcher.hpp"\n'),
    "src/main_window/page.cpp": '#include "core/error.hpp"\n#include "image/png.hpp"\n',
    "libs/kestrelwire/core/matcher.hpp": '#include "kestrelwire/core/bindings.hpp"\n',
    "libs/gif-codec/gif_codec/palette.hpp": "#pragma once\n",
    "bench/image_bench.cpp": '#include "image/png.hpp"\n#include "core/error.hpp"\n',
    "tests/image/png_fixture.hpp": "#pragma once\n",
    "tests/image/png_test.cpp": '#include "image/png_fixture.hpp"\n',
}


def area_line(path, line, include, source, target):
    return (f'{path}:{line}: include "{include}" '
            f"(area {source} → area {target} not in the layer table)")


class Case:
    def __init__(self, name, expected, files=None, rows=None, document=None):
        self.name = name
        self.expected = expected  # the checker's lines, in order
        self.files = files or {}  # added to (or replacing) the clean tree's files
        self.rows = rows or {}  # replacing rows of the clean table
        self.document = document  # replacing the whole table document


CASES = [
    Case("upward include",
         [area_line("src/platform/display.hpp", 4, "image/png.hpp", "platform", "image")],
         files={"src/platform/display.hpp": CLEAN_FILES["src/platform/display.hpp"]
                + '#include "image/png.hpp"\n'}),
    Case("a window includes another window",
         [area_line("src/main_window/page.cpp", 2, "capture_window/canvas.hpp",
                    "main_window", "capture_window")],
         files={"src/main_window/page.cpp":
                '#include "core/error.hpp"\n  #  include "capture_window/canvas.hpp"\n'}),
    Case("a library includes a source folder",
         [area_line("libs/kestrelwire/x11/listener.cpp", 1, "core/error.hpp",
                    "kestrelwire", "core")],
         files={"libs/kestrelwire/x11/listener.cpp": '#include "core/error.hpp"\n'}),
    Case("a library not in the folder's row",
         [area_line("src/platform/keys.cpp", 1, "kestrelwire/core/matcher.hpp",
                    "platform", "kestrelwire")],
         files={"src/platform/keys.cpp": '#include "kestrelwire/core/matcher.hpp"\n'}),
    Case("an upward include through a relative path",
         [area_line("src/core/time.cpp", 1, "../image/png.hpp", "core", "image")],
         files={"src/core/time.cpp": '#include "../image/png.hpp"\n'}),
    Case("a benchmark includes a test file",
         ['bench/image_bench.cpp:2: include "image/png_fixture.hpp" '
          "(bench → tests: benchmarks do not include test files)"],
         files={"bench/image_bench.cpp":
                '#include "image/png.hpp"\n#include "image/png_fixture.hpp"\n'}),
    Case("a cycle in the table",
         ["docs/architecture.md: the layer table has a cycle: core → image → core"],
         rows={"core": "| core | 0 libs | image |"}),
    Case("a folder without a row",
         ['src/ocr: folder "ocr" has no row in the layer table'],
         files={"src/ocr/engine.cpp": '#include "core/error.hpp"\n'}),
    Case("a row names a folder without a row",
         [f'docs/architecture.md:{ROW_LINE["platform"]}: '
          'row "platform" names "cor", which has no row',
          area_line("src/platform/display.hpp", 2, "core/error.hpp", "platform", "core")],
         rows={"platform": "| platform | 1 | cor |"}),
    Case("a folder with two rows",
         [f'docs/architecture.md:{ROW_LINE["main_window"] + 1}: '
          'folder "platform" has a second row'],
         rows={"main_window": "| main_window | 5 | layers 0-2 |\n| platform | 1 | core |"}),
    Case("no table",
         ["docs/architecture.md: no table with the columns folder | layer | may include "
          'under "## Layers"'],
         document="## Layers\n\nNothing yet.\n"),
]


def make_tree(root, files, rows, document):
    table_rows = {**TABLE_ROWS, **rows}
    if document is None:
        document = TABLE_HEADER + "\n".join(table_rows.values()) + "\n\n## Next section\n\n| a |\n"
    for path, text in {**CLEAN_FILES, **files, "docs/architecture.md": document}.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(text, encoding="utf-8")


def run_checker(files=None, rows=None, document=None, arguments=()):
    with tempfile.TemporaryDirectory() as directory:
        make_tree(Path(directory), files or {}, rows or {}, document)
        return subprocess.run([sys.executable, CHECKER, "--root", directory, *arguments],
                              capture_output=True, text=True, check=False)


class CheckLayers(unittest.TestCase):
    def test_clean_tree_passes(self):
        result = run_checker()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_each_fault_is_reported_with_its_line(self):
        for case in CASES:
            with self.subTest(case.name):
                result = run_checker(case.files, case.rows, case.document)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr.splitlines(), case.expected)

    def test_edges_list_the_existing_folders_of_each_row(self):
        # A row without a folder yet ("text") is neither listed nor linked, and an include against
        # the table is the include check's fault to report, not the build's.
        result = run_checker(
            files={"src/platform/display.hpp": '#include "image/png.hpp"\n'},
            rows={"text": "| text | 2 | core |"}, arguments=["--edges"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "capture_window: core gif_codec image kestrelwire platform",
            "core: ",
            "gif_codec: ",
            "image: core gif_codec platform",
            "kestrelwire: ",
            "main_window: core gif_codec image kestrelwire platform",
            "platform: core",
        ])

    def test_edges_refuse_a_broken_table(self):
        for name, rows, files, expected in [
            ("a cycle", {"core": "| core | 0 libs | image |"}, {},
             "docs/architecture.md: the layer table has a cycle: core → image → core"),
            ("a folder without a row", {}, {"src/ocr/engine.cpp": "\n"},
             'src/ocr: folder "ocr" has no row in the layer table'),
        ]:
            with self.subTest(name):
                result = run_checker(files, rows, arguments=["--edges"])
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.splitlines(), [expected])


if __name__ == "__main__":
    unittest.main()
