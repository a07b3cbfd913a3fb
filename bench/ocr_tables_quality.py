#!/usr/bin/env python3
"""Table recognition quality on tables rendered by a real browser.

Renders a fixed set of HTML tables with headless Chromium (ruled, merged cells, zebra rows under a
dark header, dense 12 px text, a borderless statement, right-aligned numbers, rules across only,
CJK text, a table inside a page, wrapped cells, empty cells, many columns, a form, a dark theme,
cells boxed apart, a borderless CJK table), each in four styles, runs `lumetra-cli-ocr
--table-file` on every screenshot and compares the table with the one the HTML describes.

    bench/ocr_tables_quality.py build/release/lumetra-cli-ocr [--keep DIR] [--only NAME]
        [--images DIR]

`--images` measures again on the screenshots of an earlier `--keep` folder, so that two builds
are compared on the same inputs.

A table's shape is exact when its rows, columns and every cell's place and spans match; a cell is
exact when the recognised grid holds a cell at its place with its spans and its text (white space
collapsed). The figures printed at the end are the number of exact shapes and the share of exact
cells over all tables. Rendering needs /usr/bin/chromium. The program runs with its data folder
inside the work folder unless BRIVANTA_DATA_DIR names one, so nothing is written outside them.
"""

import argparse
import html
import json
import os
import re
import subprocess
import sys
import tempfile

CHROMIUM = "/usr/bin/chromium"
MARGIN = 24


def cell(text, rows=1, columns=1):
    return {"text": text, "rowspan": rows, "colspan": columns}


def plain(rows):
    return [[c if isinstance(c, dict) else cell(c) for c in row] for row in rows]


PRODUCTS = plain([
    ["Product", "Stock", "Price", "Supplier"],
    ["Green tea", "120", "4.50", "Hillside"],
    ["Black coffee", "85", "6.20", "Roastery"],
    ["Oat milk", "42", "2.80", "Dairy Free"],
    ["Honey jar", "17", "9.95", "Beekeepers"],
])

MERGED_COLUMNS = [
    [cell("Region", rows=2), cell("First half", columns=2), cell("Total", rows=2)],
    [cell("Jan"), cell("Feb")],
    [cell("North"), cell("310"), cell("295"), cell("605")],
    [cell("South"), cell("184"), cell("201"), cell("385")],
    [cell("West"), cell("97"), cell("143"), cell("240")],
]

MERGED_ROWS = [
    [cell("Team"), cell("Member"), cell("Role")],
    [cell("Design", rows=2), cell("Alice"), cell("Lead")],
    [cell("Bruno"), cell("Icons")],
    [cell("Build", rows=2), cell("Chen"), cell("Backend")],
    [cell("Dana"), cell("Testing")],
]

ZEBRA = plain([
    ["Order", "Customer", "Items", "Status"],
    ["A-1042", "Morgan", "3", "Shipped"],
    ["A-1043", "Patel", "1", "Pending"],
    ["A-1044", "Okafor", "5", "Shipped"],
    ["A-1045", "Lindqvist", "2", "Returned"],
    ["A-1046", "Nakamura", "4", "Pending"],
])

DENSE = plain([["Code", "City", "Visits", "Share"]] + [
    [f"C{100 + i}", city, str(visits), f"{share}%"]
    for i, (city, visits, share) in enumerate([
        ("Oslo", 1204, 12.1), ("Lima", 986, 9.9), ("Pune", 875, 8.8), ("Kyiv", 812, 8.2),
        ("Baku", 760, 7.6), ("Doha", 701, 7.0), ("Riga", 655, 6.6), ("Bern", 590, 5.9),
        ("Nice", 533, 5.4), ("Cork", 470, 4.7), ("Graz", 412, 4.1), ("Bonn", 377, 3.8),
    ])
])

STATEMENT = plain([
    ["Date", "Description", "Amount", "Balance"],
    ["03/01", "Opening balance", "0.00", "1,250.00"],
    ["03/04", "Grocery market", "-82.40", "1,167.60"],
    ["03/07", "Salary March", "2,400.00", "3,567.60"],
    ["03/09", "Electricity bill", "-96.15", "3,471.45"],
    ["03/12", "Cash withdrawal", "-200.00", "3,271.45"],
    ["03/15", "Book shop", "-23.90", "3,247.55"],
    ["03/18", "Transfer to savings", "-500.00", "2,747.55"],
])

NUMERIC = plain([
    ["Quarter", "Revenue", "Costs", "Margin"],
    ["Q1", "12,480", "9,310", "25.4"],
    ["Q2", "13,905", "9,862", "29.1"],
    ["Q3", "11,276", "8,947", "20.7"],
    ["Q4", "15,630", "10,118", "35.3"],
])

BOOKTABS = plain([
    ["Model", "Params", "Accuracy", "Latency"],
    ["Small", "12M", "71.2", "8 ms"],
    ["Base", "86M", "78.9", "21 ms"],
    ["Large", "307M", "82.4", "64 ms"],
    ["Huge", "632M", "84.1", "131 ms"],
])

CJK = plain([
    ["城市", "人口", "面积", "省份"],
    ["杭州", "1237", "16850", "浙江"],
    ["成都", "2127", "14335", "四川"],
    ["西安", "1307", "10108", "陕西"],
    ["青岛", "1034", "11293", "山东"],
])

PAGE = plain([
    ["Step", "Owner", "Due"],
    ["Collect data", "Ana", "May 2"],
    ["Clean data", "Ben", "May 6"],
    ["Train model", "Cai", "May 9"],
    ["Write report", "Dee", "May 14"],
])

WRAPPED = plain([
    ["Task", "Notes", "Hours"],
    ["Survey", "Walk the site and photograph every entrance", "6"],
    ["Drafting", "Floor plans for both wings", "14"],
    ["Review", "Check the plans against the fire code and the budget", "3"],
    ["Handover", "Print and sign", "1"],
])

GAPS = plain([
    ["Date", "Item", "Debit", "Credit"],
    ["05/02", "Rent", "950.00", ""],
    ["05/03", "Refund", "", "42.10"],
    ["05/06", "Internet", "39.99", ""],
    ["05/09", "Interest", "", "1.27"],
    ["05/11", "Pharmacy", "18.45", ""],
])

WIDE = plain([["Week", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]] + [
    [f"W{w}"] + [str((w * 37 + d * 11) % 90 + 10) for d in range(6)] for w in range(14, 20)
])

FORM = plain([
    ["Name", "Maria Lopez"],
    ["Email", "maria@example.org"],
    ["Phone", "+34 612 345 678"],
    ["City", "Valencia"],
    ["Member since", "2019"],
])

CJK_PLAIN = plain([
    ["日期", "项目", "金额"],
    ["三月一日", "房租", "3200"],
    ["三月五日", "水电费", "286"],
    ["三月九日", "交通", "154"],
    ["三月十二日", "书籍", "98"],
])

RULED = "table{border-collapse:collapse} td,th{border:1px solid #222;padding:8px 14px;text-align:left}"
STYLES = {
    "narrow": ("table{border-collapse:collapse;width:430px} td,th{border:1px solid #333;"
               "padding:6px 10px;text-align:left;vertical-align:top}"),
    "gaps": "table{border-collapse:collapse} td,th{padding:5px 26px 5px 0;text-align:left}",
    "wide": ("table{border-collapse:collapse} td,th{padding:4px 12px;text-align:right}"
             " tr:nth-child(even){background:#f4f4f4}"),
    "form": ("table{border-collapse:collapse} td{padding:6px 30px 6px 0} td:first-child{color:#555}"
             " th{padding:6px 30px 6px 0;text-align:left;font-weight:normal;color:#555}"),
    "dark": ("html,body{background:#1e1f22!important;color:#ddd!important} table{border-collapse:"
             "collapse} td,th{border:1px solid #666;padding:7px 14px;text-align:left}"),
    "separate": "table{border-collapse:separate;border-spacing:3px} td,th{border:1px solid #444;"
                "padding:6px 12px;text-align:left}",
    "ruled": RULED,
    "zebra": ("table{border-collapse:collapse} th{background:#2f3e4e;color:#fff;padding:10px 16px;"
              "text-align:left} td{padding:9px 16px} tr:nth-child(odd):not(:first-child){background:#eef1f4}"),
    "dense": ("table{border-collapse:collapse} td,th{border:1px solid #888;padding:2px 5px;"
              "text-align:left;font-size:12px}"),
    "statement": "table{border-collapse:collapse} td,th{padding:5px 22px 5px 0;text-align:left}"
                 " td:nth-child(n+3),th:nth-child(n+3){text-align:right}",
    "numeric": ("table{border-collapse:collapse} td,th{border-bottom:1px solid #bbb;padding:7px 18px;"
                "text-align:right} td:first-child,th:first-child{text-align:left}"),
    "booktabs": ("table{border-collapse:collapse;border-top:2px solid #000;border-bottom:2px solid #000}"
                 " th{border-bottom:1px solid #000} td,th{padding:6px 20px;text-align:left}"),
}

# (name, rows, style, page text before and after)
TABLES = [
    ("ruled-basic", PRODUCTS, "ruled", None),
    ("ruled-merged-columns", MERGED_COLUMNS, "ruled", None),
    ("ruled-merged-rows", MERGED_ROWS, "ruled", None),
    ("zebra-dark-header", ZEBRA, "zebra", None),
    ("dense-ruled-12px", DENSE, "dense", None),
    ("borderless-statement", STATEMENT, "statement",
     ("Account statement, March", "Closing balance 2,747.55 on 03/31")),
    ("right-aligned-numeric", NUMERIC, "numeric", None),
    ("rules-across-only", BOOKTABS, "booktabs", None),
    ("ruled-cjk", CJK, "ruled", None),
    ("table-in-page", PAGE, "ruled",
     ("Project plan for the spring release",
      "Dates may move when the data arrives late.")),
    ("ruled-wrapped-cells", WRAPPED, "narrow", None),
    ("borderless-empty-cells", GAPS, "gaps", None),
    ("many-numeric-columns", WIDE, "wide", None),
    ("label-value-form", FORM, "form", None),
    ("dark-theme-ruled", PRODUCTS, "dark", None),
    ("separate-borders", MERGED_ROWS, "separate", None),
    ("borderless-cjk", CJK_PLAIN, "gaps", None),
]

# (name, font family, pixel size, extra style): the compact style packs the rows as dense web
# pages do, so that the detected text boxes of neighbouring rows overlap.
FONTS = [("sans", "'Liberation Sans',Arial,sans-serif", 16, ""),
         ("serif", "'DejaVu Serif',serif", 15, ""),
         ("compact", "'DejaVu Sans',sans-serif", 13,
          "td,th{padding-top:3px!important;padding-bottom:3px!important}"),
         ("large", "'Noto Sans CJK SC',sans-serif", 21, "")]


def table_html(rows):
    # No thead: a row span must be able to reach from the header row into the rows below.
    out = ["<table>"]
    for r, row in enumerate(rows):
        tag = "th" if r == 0 else "td"
        out.append("<tr>")
        for c in row:
            spans = ""
            if c["rowspan"] > 1:
                spans += f' rowspan="{c["rowspan"]}"'
            if c["colspan"] > 1:
                spans += f' colspan="{c["colspan"]}"'
            out.append(f"<{tag}{spans}>{html.escape(c['text'])}</{tag}>")
        out.append("</tr>")
    out.append("</table>")
    return "".join(out)


def truth_cells(rows):
    """Anchored cells (row, column, spans, text) of rows written as HTML lays them out."""
    taken = set()
    cells = []
    for r, row in enumerate(rows):
        c = 0
        for item in row:
            while (r, c) in taken:
                c += 1
            for dr in range(item["rowspan"]):
                for dc in range(item["colspan"]):
                    taken.add((r + dr, c + dc))
            cells.append({"row": r, "column": c, "rowspan": item["rowspan"],
                          "colspan": item["colspan"], "text": item["text"]})
            c += item["colspan"]
    columns = max(c for (_, c) in taken) + 1
    return len(rows), columns, cells


def page(rows, style, font, text_around, size=None):
    family, pixel, extra = font[1], font[2], font[3]
    before = after = ""
    if text_around:
        before = f"<p style='margin:0 0 14px'>{html.escape(text_around[0])}</p>"
        after = f"<p style='margin:14px 0 0'>{html.escape(text_around[1])}</p>"
    bold_header = "th{font-weight:bold}"
    body = f"<div id='box' style='display:inline-block'>{before}{table_html(rows)}{after}</div>"
    script = ""
    if size is None:
        script = ("<script>const r=document.getElementById('box').getBoundingClientRect();"
                  "document.title=Math.ceil(r.width)+'x'+Math.ceil(r.height);</script>")
    return (f"<!doctype html><html><head><meta charset='utf-8'><style>"
            f"html,body{{margin:0;background:#fff}} body{{padding:{MARGIN}px;font-family:{family};"
            f"font-size:{pixel}px;color:#111}} {bold_header} {STYLES[style]} {extra}</style></head>"
            f"<body>{body}{script}</body></html>")


def chromium(args):
    return subprocess.run([CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu",
                           "--hide-scrollbars", "--force-device-scale-factor=1"] + args,
                          capture_output=True, text=True, timeout=120)


def render(folder, name, rows, style, font, text_around):
    probe = os.path.join(folder, name + "-probe.html")
    with open(probe, "w", encoding="utf-8") as f:
        f.write(page(rows, style, font, text_around))
    dom = chromium(["--dump-dom", "file://" + probe]).stdout
    size = re.search(r"<title>(\d+)x(\d+)</title>", dom)
    if not size:
        raise RuntimeError(f"{name}: the page did not report its size")
    width, height = int(size.group(1)) + 2 * MARGIN, int(size.group(2)) + 2 * MARGIN
    final = os.path.join(folder, name + ".html")
    with open(final, "w", encoding="utf-8") as f:
        f.write(page(rows, style, font, text_around, size=(width, height)))
    png = os.path.join(folder, name + ".png")
    chromium([f"--screenshot={png}", f"--window-size={width},{height}", "file://" + final])
    if not os.path.exists(png):
        raise RuntimeError(f"{name}: no screenshot")
    return png


def normal(text):
    return " ".join((text or "").split())


def score(truth, document):
    """(shape exact, exact cells, cells, cells whose text the OCR read, exact among those, misses)"""
    rows, columns, cells = truth
    got = {}
    for c in document.get("cells") or []:
        got[(c["row"], c["column"])] = c
    same_spans = all((t["row"], t["column"]) in got and
                     got[(t["row"], t["column"])]["rowspan"] == t["rowspan"] and
                     got[(t["row"], t["column"])]["colspan"] == t["colspan"] for t in cells)
    shape = document.get("rows") == rows and document.get("columns") == columns and \
        len(got) == len(cells) and same_spans
    # A cell text the recogniser misread cannot come out exact whatever the table does; those
    # cells are counted apart so that table faults and reading faults can be told apart.
    read_lines = [normal(line.get("text")) for line in document.get("lines") or []]
    exact = read = exact_read = 0
    misses = []
    for t in cells:
        g = got.get((t["row"], t["column"]))
        ok = bool(g) and g["rowspan"] == t["rowspan"] and g["colspan"] == t["colspan"] and \
            normal(g["text"]) == normal(t["text"])
        was_read = any(normal(t["text"]) in line for line in read_lines)
        exact += ok
        read += was_read
        exact_read += ok and was_read
        if not ok:
            misses.append((t["text"], normal(g["text"]) if g else None, was_read))
    return shape, exact, len(cells), read, exact_read, misses


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the lumetra-cli-ocr to measure")
    parser.add_argument("--keep", help="folder for the pages, screenshots and outputs")
    parser.add_argument("--only", help="measure only tables whose name contains this")
    parser.add_argument("--images", help="reuse the screenshots of an earlier --keep folder")
    options = parser.parse_args()
    folder = options.keep or tempfile.mkdtemp(prefix="lumetra-tables-")
    os.makedirs(folder, exist_ok=True)
    environment = dict(os.environ)
    environment.setdefault("BRIVANTA_DATA_DIR", os.path.join(folder, "data"))
    shapes = cells_exact = cells_total = cells_read = cells_read_exact = count = 0
    for name, rows, style, around in TABLES:
        for font in FONTS:
            full = f"{name}-{font[0]}"
            if options.only and options.only not in full:
                continue
            png = os.path.join(options.images, full + ".png") if options.images else \
                render(folder, full, rows, style, font, around)
            run = subprocess.run([options.program, "--table-file", png], capture_output=True,
                                 text=True, timeout=600, env=environment)
            with open(os.path.join(folder, full + ".json"), "w", encoding="utf-8") as f:
                f.write(run.stdout)
            try:
                document = json.loads(run.stdout.strip().splitlines()[-1])
            except (ValueError, IndexError):
                document = {}
            truth = truth_cells(rows)
            shape, exact, total, read, exact_read, misses = score(truth, document)
            count += 1
            shapes += shape
            cells_exact += exact
            cells_total += total
            cells_read += read
            cells_read_exact += exact_read
            print(f"{full:34} shape {'exact' if shape else 'WRONG'} "
                  f"{document.get('rows')}x{document.get('columns')} (want {truth[0]}x{truth[1]}, "
                  f"{document.get('source')})  cells {exact}/{total}, read {exact_read}/{read}")
            for want, got, was_read in misses[:6]:
                print(f"    want {want!r} got {got!r}{'' if was_read else ' (misread)'}")
    print(f"shape exact {shapes}/{count}, cells exact {cells_exact}/{cells_total} = "
          f"{100.0 * cells_exact / max(cells_total, 1):.1f} %, cells exact where the text was read "
          f"{cells_read_exact}/{cells_read} = {100.0 * cells_read_exact / max(cells_read, 1):.1f} %")


if __name__ == "__main__":
    sys.exit(main())
