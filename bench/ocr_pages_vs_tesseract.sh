#!/usr/bin/env bash
# ocr_pages_vs_tesseract.sh [RUNS] [OTHER_LUMETRA_CLI_OCR ...]
#
# Text recognition of browser-rendered 1920 × 1080 pages: `lumetra-cli-ocr --ocr-file PAGE
# --ocr-layout auto` (its copy text) against `tesseract PAGE - -l chi_sim+eng`, in alternation,
# RUNS rounds (default 3). The pages are generated HTML (Chinese and English prose with English
# words inside Chinese lines, a settings page with a sidebar, a chat window with a contact list,
# code on a dark theme, small text, and a page of isolated short tokens), screenshotted by headless
# Chromium into a temporary folder.
#
# Prints per program: the character error rate against the page text in document order (white
# space ignored), the same with line order ignored, the English word pairs inside Chinese lines
# whose space was lost, the short tokens read exactly, and the median wall time, processor time
# (user + system) and peak memory (the whole process's) of one page, and each page's peak memory.
# Further programs given on the command line (an older build, say) are measured in the same
# rounds. Needs the release build; OCR_BENCH_CLI names another program to measure first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-3}
shift || true
cli="${OCR_BENCH_CLI:-$root/build/release/lumetra-cli-ocr}"
[[ -x "$cli" ]] || { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }
for tool in tesseract chromium; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

# OCR_BENCH_PAGES=FOLDER keeps the pages there to look at; otherwise they are temporary.
if [[ -n "${OCR_BENCH_PAGES:-}" ]]; then
    work=$OCR_BENCH_PAGES
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi

python3 - "$runs" "$work" "$cli" "$@" <<'PY'
import html, json, os, statistics, subprocess, sys, time
from collections import Counter

runs, work, programs = int(sys.argv[1]), sys.argv[2], sys.argv[3:]

ZH = ["我们在下午完成了代码审查", "请把这份报告发给项目经理", "新版本修复了三个已知问题",
      "用户可以在设置里关闭通知", "本周的会议改到星期四上午", "数据同步需要大约五分钟",
      "这个功能目前只支持桌面端", "请在提交之前运行全部测试"]
EN = ["code review", "Summer Sale", "pull request", "dark mode", "release notes",
      "unit tests", "cloud storage", "Quick Start"]
PROSE = ["The quick brown fox jumps over the lazy dog near the river bank.",
         "Screenshots of user interfaces mix short labels with long sentences.",
         "Every recognised line keeps its words, boxes and reading order.",
         "Press the button twice to open the settings of the current project."]


def line(text, extra=""):
    return f'<div class="l" {extra}>{html.escape(text)}</div>'


def page(body, style=""):
    return f"""<!doctype html><html><head><meta charset="utf-8"><style>
body {{ margin:0; width:1920px; height:1080px; overflow:hidden;
       font-family:"Noto Sans CJK SC","DejaVu Sans",sans-serif; background:#fff; color:#222; }}
.l {{ white-space:nowrap; }}
{style}</style></head><body>{body}</body></html>"""


def prose_page():
    lines = []
    for i in range(22):
        zh, en = ZH[i % len(ZH)], EN[(i * 3) % len(EN)]
        if i % 3 == 2:
            lines.append(PROSE[i % len(PROSE)])
        else:
            lines.append(f"{zh[:6]} {en} {zh[6:]}，编号 {100 + i * 7}")
    body = '<div style="padding:40px 60px;font-size:24px;line-height:44px">' + \
        "".join(line(t) for t in lines) + "</div>"
    return page(body), [lines]


def settings_page():
    side = ["通用", "显示 Display", "声音", "网络 Network", "隐私", "账户 Account", "更新",
            "关于 About", "快捷键", "存储 Storage"]
    main = []
    for i in range(16):
        zh, en = ZH[(i + 2) % len(ZH)], EN[(i + 1) % len(EN)]
        main.append(f"{zh} {en}" if i % 2 else PROSE[i % len(PROSE)])
    body = ('<div style="display:flex;font-size:22px">'
            '<div style="width:300px;background:#f3f3f5;height:1080px;padding:30px 24px;'
            'box-sizing:border-box;line-height:58px">' + "".join(line(t) for t in side) + "</div>"
            '<div style="padding:34px 80px;line-height:40px">' +
            "".join(line(t) for t in main) + "</div></div>")
    return page(body), [side, main]


def chat_page():
    contacts = []
    for i in range(9):
        contacts += [f"联系人 {i + 1} Alice{i}", f"{ZH[i % len(ZH)][:8]}"]
    messages = []
    for i in range(12):
        messages.append(f"{ZH[(i * 5) % len(ZH)]} {EN[i % len(EN)]}" if i % 2 else
                        PROSE[i % len(PROSE)][:48])
    side = ('<div style="width:380px;border-right:1px solid #ddd;height:1080px;padding:24px;'
            'box-sizing:border-box;font-size:20px">' +
            "".join(f'<div style="margin-bottom:22px">{line(a, "style=font-weight:bold")}'
                    f'{line(b, "style=color:#777")}</div>'
                    for a, b in zip(contacts[::2], contacts[1::2])) + "</div>")
    bubbles = "".join(
        f'<div style="display:flex;justify-content:{"flex-end" if i % 2 else "flex-start"}">'
        f'<div style="background:{"#95ec69" if i % 2 else "#f0f0f0"};border-radius:8px;'
        f'padding:10px 16px;margin:10px 0">{line(t)}</div></div>'
        for i, t in enumerate(messages))
    body = ('<div style="display:flex">' + side +
            '<div style="flex:1;padding:24px 60px;font-size:21px">' + bubbles + "</div></div>")
    return page(body), [contacts, messages]


def code_page():
    code = ["#include <vector>", "", "int main(int argc, char** argv) {",
            "    std::vector<int> values{1, 2, 3};", "    for (int v : values) {",
            "        total += v * 2; // sum", "    }", "    return total > 10 ? 0 : 1;", "}"]
    code = [c for c in code if c] * 3
    body = ('<div style="background:#1e1e1e;color:#d4d4d4;height:1080px;padding:40px;'
            'box-sizing:border-box;font-family:\'DejaVu Sans Mono\',monospace;font-size:22px;'
            'line-height:36px">' + "".join(line(c, "style=white-space:pre") for c in code) + "</div>")
    return page(body), [code]


def small_page():
    lines = [f"{ZH[i % len(ZH)]} {EN[i % len(EN)]} {PROSE[i % len(PROSE)][:40]}" for i in range(40)]
    body = ('<div style="padding:20px 40px;font-size:13px;line-height:24px">' +
            "".join(line(t) for t in lines) + "</div>")
    return page(body), [lines]


TOKENS = ["90%", "9", "6", "987", "South", "导出 Export", "Ctrl+Z", "$4.99", "12%", "North",
          "68", "Ctrl+C", "¥128", "Undo", "7", "East", "100%", "West", "Alt+F4", "45.5",
          "Save", "导入 Import", "Open", "3", "Esc", "8", "Tab", "66", "99", "Shift+Tab"]


def tokens_page():
    cells = "".join(f'<div style="position:absolute;left:{120 + (i % 6) * 300}px;'
                    f'top:{90 + (i // 6) * 180}px">{html.escape(t)}</div>'
                    for i, t in enumerate(TOKENS))
    return page(f'<div style="font-size:22px">{cells}</div>'), [TOKENS]


PAGES = {"prose": prose_page, "settings": settings_page, "chat": chat_page, "code": code_page,
         "small": small_page, "tokens": tokens_page}


def squeeze(text):
    return "".join(c for c in text if not c.isspace())


def distance(a, b):
    row = list(range(len(b) + 1))
    for i in range(1, len(a) + 1):
        diagonal, row[0] = row[0], i
        for j in range(1, len(b) + 1):
            diagonal, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1,
                                           diagonal + (a[i - 1] != b[j - 1]))
    return row[len(b)]


def unordered_errors(output, truth_text):
    # Characters read wrong, missed or added, whatever their order.
    ours, theirs = Counter(squeeze(output)), Counter(squeeze(truth_text))
    common = sum((ours & theirs).values())
    return max(sum(ours.values()), sum(theirs.values())) - common


def lost_spaces(output, truth_lines):
    pairs = lost = 0
    for t in truth_lines:
        for en in EN:
            if en in t:
                pairs += 1
                lost += en.replace(" ", "") in output and en not in output
    return pairs, lost


shots = {}
for name, make in PAGES.items():
    document, blocks = make()
    path = os.path.join(work, name + ".html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(document)
    png = os.path.join(work, name + ".png")
    subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                    "--force-device-scale-factor=1", "--window-size=1920,1080",
                    "--screenshot=" + png, "file://" + path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shots[name] = (png, [l for block in blocks for l in block if l])


def lumetra(program):
    def run(png):
        return [program, "--ocr-file", png, "--ocr-layout", "auto"]
    def text(out):
        return json.loads(out)["copy"]["text"]
    return run, text


tools = {}
for k, program in enumerate(programs):
    tools["lumetra" if k == 0 else f"other{k}"] = lumetra(program)
tools["tesseract"] = (lambda png: ["tesseract", png, "-", "-l", "chi_sim+eng"], lambda out: out)

stats = {name: {"wall": [], "cpu": [], "rss": [], "err": 0, "unordered": 0, "chars": 0,
                "pairs": 0, "lost": 0, "tokens": 0, "pages": {}, "page_rss": {}} for name in tools}
for round_number in range(runs):
    for page_name, (png, truth) in shots.items():
        for name, (command, read_text) in tools.items():
            start = time.perf_counter()
            child = subprocess.Popen(command(png), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            out = child.stdout.read()
            _, status, usage = os.wait4(child.pid, 0)
            wall = time.perf_counter() - start
            if status != 0:
                sys.exit(f"{name} failed on {page_name} with status {status}")
            s = stats[name]
            s["wall"].append(wall)
            s["cpu"].append(usage.ru_utime + usage.ru_stime)
            s["rss"].append(usage.ru_maxrss / 1024)
            s["page_rss"].setdefault(page_name, []).append(usage.ru_maxrss / 1024)
            if round_number:
                continue
            text = read_text(out.decode("utf-8"))
            truth_text = "\n".join(truth)
            errors = distance(squeeze(text), squeeze(truth_text))
            s["err"] += errors
            s["unordered"] += unordered_errors(text, truth_text)
            s["chars"] += len(squeeze(truth_text))
            s["pages"][page_name] = errors / max(1, len(squeeze(truth_text)))
            pairs, lost = lost_spaces(text, truth)
            s["pairs"] += pairs
            s["lost"] += lost
            if page_name == "tokens":
                found = [squeeze(l) for l in text.splitlines()]
                s["tokens"] = sum(squeeze(t) in found for t in truth)

print(f"{len(shots)} pages, {runs} rounds, {os.cpu_count()} processors")
print(f"{'program':<10} {'CER':>7} {'unordered':>10} {'lost spaces':>12} {'tokens':>7} "
      f"{'wall s':>7} {'cpu s':>6} {'peak MiB':>9}")
for name, s in stats.items():
    print(f"{name:<10} {100 * s['err'] / s['chars']:>6.2f}% {100 * s['unordered'] / s['chars']:>9.2f}% "
          f"{s['lost']:>5}/{s['pairs']:<6} {s['tokens']:>3}/{len(TOKENS):<3} "
          f"{statistics.median(s['wall']):>7.3f} {statistics.median(s['cpu']):>6.2f} "
          f"{statistics.median(s['rss']):>9.1f}")
for name, s in stats.items():
    print(f"{name:<10} CER per page: " +
          ", ".join(f"{p} {100 * v:.1f}%" for p, v in s["pages"].items()))
# The whole process's peak memory (ru_maxrss of the child) on each page, median over the rounds.
for name, s in stats.items():
    print(f"{name:<10} peak MiB per page: " +
          ", ".join(f"{p} {statistics.median(v):.1f}" for p, v in s["page_rss"].items()))
PY
