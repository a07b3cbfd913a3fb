/*
 * Turns recognised text into LaTeX ready for typesetting, or explains why it cannot. The source is
 * measured, trimmed and stripped of outer delimiters, then scanned for structure and forbidden
 * commands, and finally its bare CJK text is wrapped. Until that last step everything works on
 * views into the caller's source, which must stay alive. Scanning has to come before wrapping,
 * which relies on balanced braces. All passes read commands through the same function, so an
 * escaped brace or dollar sign is never mistaken for a real one.
 */
#include "formula/latex_checks.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "core/utf8.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::formula {
namespace {

constexpr std::size_t kMaxBytes = 65'536;
constexpr std::size_t kMaxCharacters = 16'000;
// Applies separately to braces, `\left` pairs and environments.
constexpr std::size_t kMaxNesting = 64;
constexpr int kMaxUnwraps = 8;

core::Error too_long() {
    return core::Error::budget({"公式过长，请分段识别", "The formula is too long; recognize smaller parts"});
}
core::Error delimiters() {
    return core::Error::bad_input({"公式外围标记不完整或混有其它内容，请校对",
                                   "Formula delimiters are incomplete or mixed with other content; review the source"});
}
core::Error unbalanced() {
    return core::Error::bad_input(
        {"公式括号或环境不完整，请校对LaTeX", "Formula braces or environments are incomplete; review the LaTeX"});
}
core::Error unescaped() {
    return core::Error::bad_input(
        {"公式中存在未转义的外围标记，请校对", "The formula contains unescaped delimiters; review the source"});
}
core::Error commands() {
    return core::Error::bad_input({"公式包含非数学指令，请删除后重试",
                                   "The formula contains non-mathematical commands; remove them and retry"});
}
core::Error environments() {
    return core::Error::bad_input({"只支持数学公式环境，请移除文档或其它内容",
                                   "Only math environments are supported; remove document or other content"});
}

// Entries must be lower case, because the scan lowers a command's name before looking it up;
// `\DEF` is refused like `\def`.
constexpr std::array<std::string_view, 42> kForbidden{
    "def", "let", "url", "read", "gdef", "edef", "xdef", "href", "loop", "input", "write", "class",
    "style", "openin", "csname", "repeat", "include", "require", "write18", "openout", "special",
    "luaexec", "catcode", "closeout", "directlua", "immediate", "endcsname", "futurelet", "hyperlink",
    "everymath", "usepackage", "newcommand", "scantokens", "hypertarget", "expandafter", "renewcommand",
    "everydisplay", "documentclass", "providecommand", "newenvironment", "includegraphics",
    "renewenvironment"};

// Compared with case kept, since `Bmatrix` and `bmatrix` are different environments.
constexpr std::array<std::string_view, 28> kMathEnvironments{
    "align",   "align*",  "aligned",  "alignat",   "alignat*", "alignedat", "array",    "Bmatrix",
    "bmatrix", "cases",   "dcases",   "equation",  "equation*", "flalign",  "flalign*", "gather",
    "gather*", "gathered", "matrix",  "multline",  "multline*", "pmatrix",  "rcases",   "smallmatrix",
    "split",   "subarray", "Vmatrix", "vmatrix"};

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += core::is_utf8_continuation(c) ? 0u : 1u;
    return count;
}

core::Result<void> check_length(std::string_view text) {
    // The cheap byte test goes first, so the character count never walks an oversized text.
    if (text.size() > kMaxBytes || character_count(text) > kMaxCharacters) return too_long();
    return {};
}

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool is_letter(char32_t c) {
    // Decides where a command name ends. The signs × (0xD7) and ÷ (0xF7) lie among the accented
    // letters and are left out. Full-width punctuation is no letter either, so `\alpha，` gives the
    // name "alpha".
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000) ||
           (c >= 0x3040 && c < 0xD800 && !(c >= 0x3000 && c <= 0x303F)) || c >= 0x10000;
}

bool is_cjk(char32_t c) {
    // CJK punctuation and full-width forms are included, so a phrase with its commas stays in one
    // run.
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x323AF);
}

// Whether the closing delimiter never stands unescaped inside: each occurrence follows an odd
// run of backslashes.
bool closing_is_escaped_inside(std::string_view inner, std::string_view closing) {
    // Searching on from at + 1 also finds overlapping matches. With "$" as the closing mark,
    // `a\$b` has one backslash before it and passes, while `a\\$b` has two, which escape each
    // other, and fails.
    for (std::size_t at = inner.find(closing); at != std::string_view::npos; at = inner.find(closing, at + 1)) {
        std::size_t backslashes = 0;
        while (backslashes < at && inner[at - 1 - backslashes] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return false;
    }
    return true;
}

// One wrapper off `s`; none when `s` has none.
core::Result<std::optional<std::string_view>> unwrap_once(std::string_view s) {
    // Once a text opens with a fence, any flaw in that fence is an error rather than "no wrapper".
    if (s.starts_with("```")) {
        const auto line_end = s.find('\n', 3);
        if (line_end == std::string_view::npos) return delimiters();
        const std::string info = ascii_lower(settings::trim_unicode(s.substr(3, line_end - 3)));
        if (info != "" && info != "latex" && info != "math" && info != "tex") return delimiters();
        // Makes sure the closing fence fits after the first line, so the length computed below
        // cannot drop under zero.
        if (s.size() < line_end + 1 + 3 || !s.ends_with("```")) return delimiters();
        const std::string_view inner = settings::trim_unicode(s.substr(line_end + 1, s.size() - 3 - line_end - 1));
        if (inner.find("```") != std::string_view::npos) return delimiters();
        return std::optional(inner);
    }
    struct Pair {
        std::string_view open, close;
    };
    // "$$" must be tried before "$"; otherwise `$$x$$` would lose one dollar a side and be refused
    // for those left inside.
    static constexpr std::array<Pair, 4> kPairs{{{"$$", "$$"}, {"\\[", "\\]"}, {"\\(", "\\)"}, {"$", "$"}}};
    for (const auto& [open, close] : kPairs) {
        // The size test stops one mark from serving as both opener and closer: a lone "$" is no
        // wrapper and is left for the scan to refuse.
        if (s.size() < open.size() + close.size() || !s.starts_with(open) || !s.ends_with(close)) continue;
        const std::string_view inner = s.substr(open.size(), s.size() - open.size() - close.size());
        // Catches separate formulas that only look like one: `$a$ and $b$` starts and ends with a
        // dollar, but its inside holds unescaped ones.
        if (!closing_is_escaped_inside(inner, close)) return delimiters();
        return std::optional(settings::trim_unicode(inner));
    }
    return std::optional<std::string_view>();
}

// The structural scan of step five: characters, braces, commands, `\left`/`\right` and
// environments.
core::Result<void> scan(std::string_view s) {
    std::size_t depth = 0;
    std::size_t lefts = 0;
    std::vector<std::string> environments_open;
    for (std::size_t at = 0; at < s.size();) {
        std::size_t length = 1;
        const char32_t c = settings::decode_utf8_at(s, at, length);
        if (c == '\\') {
            const auto [name, end] = read_latex_command_name(s, at);
            // The name is empty only when the backslash is the last character.
            if (name.empty()) return unbalanced();
            const std::string lower = ascii_lower(name);
            // The two prefixes shut out whole families of commands, so their members need no
            // entries in the list.
            if (lower.starts_with("html") || lower.starts_with("pdf") ||
                std::find(kForbidden.begin(), kForbidden.end(), lower) != kForbidden.end()) {
                return commands();
            }
            // Outer delimiters are already gone by now, so one found here means several formulas
            // or mixed text.
            if (lower == "(" || lower == ")" || lower == "[" || lower == "]") return delimiters();
            if (lower == "left") ++lefts;
            if (lower == "right") {
                // Checked as it is met, so `\right)\left(` fails although its counts would match.
                if (lefts == 0) return unbalanced();
                --lefts;
            }
            if (lower == "middle" && lefts == 0) return unbalanced();
            if (lower == "overbrace" || lower == "underbrace") {
                const auto argument = read_braced_argument(s, end);
                if (argument && is_blank_brace_base(argument->first)) {
                    return core::Error::bad_input(
                        {"括号标签附在空白占位上，无法确认对应对象，请对照原图校正",
                         "A brace label is attached to empty spacing; check its association against the image"});
                }
            }
            if (lower == "begin" || lower == "end") {
                const auto argument = read_braced_argument(s, end);
                if (!argument) return unbalanced();
                if (!is_math_environment(argument->first)) return environments();
                if (lower == "begin") {
                    environments_open.emplace_back(argument->first);
                } else {
                    // An `\end` must match the innermost open `\begin`, so crossed environments
                    // fail even when each one is closed somewhere.
                    if (environments_open.empty() || environments_open.back() != argument->first) return unbalanced();
                    environments_open.pop_back();
                }
            }
            // Moves past the name only, so the braces of an argument are still counted below.
            // Escaped ones such as `\{` are consumed as commands and never reach the count.
            at = end;
            continue;
        }
        // Tab and line breaks are the only control characters allowed; DEL and the range 0x80 to
        // 0x9F are refused as well.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F)) return unbalanced();
        // Their escaped forms, such as `\%`, were taken by the command branch, so these are bare
        // ones.
        if (c == '$' || c == '%' || c == '`') return unescaped();
        // The 64th open brace is accepted and the 65th refused.
        if (c == '{' && ++depth > kMaxNesting) return unbalanced();
        if (c == '}') {
            if (depth == 0) return unbalanced();
            --depth;
        }
        if (lefts > kMaxNesting || environments_open.size() > kMaxNesting) return unbalanced();
        at += length;
    }
    if (lefts != 0 || depth != 0 || !environments_open.empty()) return unbalanced();
    return {};
}

// CJK runs outside every brace become `\text{…}`; commands and everything else stay.
std::string wrap_cjk_runs(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t depth = 0;
    for (std::size_t at = 0; at < s.size();) {
        // Commands are copied whole, so `\{` and `\}` do not change the depth.
        if (s[at] == '\\') {
            const auto [name, end] = read_latex_command_name(s, at);
            out.append(s.substr(at, end - at));
            at = end;
            continue;
        }
        std::size_t length = 1;
        const char32_t c = settings::decode_utf8_at(s, at, length);
        // Text inside braces is left alone, which keeps an existing `\text{中}` from being wrapped
        // twice. At the top level `x=速度` becomes `x=\text{速度}`.
        if (depth == 0 && is_cjk(c)) {
            std::size_t run_end = at;
            // `next` receives the byte length of each decoded character, so the run always ends on
            // a character boundary.
            for (std::size_t next = 1; run_end < s.size() && is_cjk(settings::decode_utf8_at(s, run_end, next));) {
                run_end += next;
            }
            out += "\\text{";
            out.append(s.substr(at, run_end - at));
            out += '}';
            at = run_end;
            continue;
        }
        if (c == '{') ++depth;
        // The guard keeps the unsigned depth from wrapping below zero on a stray brace.
        if (c == '}' && depth > 0) --depth;
        out.append(s.substr(at, length));
        at += length;
    }
    return out;
}

}  // namespace

// Expects `at` to be on the backslash. Returns the name without it and the index just behind the
// name: for `\alpha+1` at 0, that is "alpha" and 6.
std::pair<std::string_view, std::size_t> read_latex_command_name(std::string_view text, std::size_t at) {
    std::size_t start = at + 1;
    if (start >= text.size()) return {{}, text.size()};
    std::size_t end = start;
    while (end < text.size()) {
        std::size_t length = 1;
        if (!is_letter(settings::decode_utf8_at(text, end, length))) break;
        end += length;
    }
    // With no letter after the backslash, the command is a single character, as in `\,` or `\{`.
    // It is decoded, so a multi-byte character is not cut in half.
    if (end == start) {
        std::size_t length = 1;
        (void)settings::decode_utf8_at(text, start, length);
        end = start + length;
    }
    return {text.substr(start, end - start), end};
}

// Returns the text between the braces and the index behind the closing one, or none when no brace
// follows or it is never closed. Blanks before the brace are allowed, as in `\begin {align}`.
std::optional<std::pair<std::string_view, std::size_t>> read_braced_argument(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        std::size_t length = 1;
        if (!settings::is_white_space(settings::decode_utf8_at(text, at, length))) break;
        at += length;
    }
    if (at >= text.size() || text[at] != '{') return std::nullopt;
    std::size_t depth = 0;
    for (std::size_t i = at; i < text.size();) {
        // Skipping the whole command keeps an escaped brace out of the depth: `{a\}b}` yields
        // `a\}b`, not `a\`.
        if (text[i] == '\\') {
            i = read_latex_command_name(text, i).second;
            continue;
        }
        if (text[i] == '{') ++depth;
        // The first character counted is the opening brace, so depth is at least 1 before any
        // decrement.
        if (text[i] == '}' && --depth == 0) return std::pair(text.substr(at + 1, i - at - 1), i + 1);
        // Stepping by bytes is enough, since no byte of a multi-byte UTF-8 character equals a
        // brace or backslash.
        ++i;
    }
    return std::nullopt;
}

// True when the content consists solely of spacing, grouping braces and invisible boxes; empty
// content counts as blank too.
bool is_blank_brace_base(std::string_view content) {
    for (std::size_t at = 0; at < content.size();) {
        std::size_t length = 1;
        const char32_t c = settings::decode_utf8_at(content, at, length);
        if (settings::is_white_space(c) || c == '{' || c == '}' || c == '~') {
            at += length;
            continue;
        }
        if (c != '\\') return false;
        const auto [name, end] = read_latex_command_name(content, at);
        if (name == "," || name == ";" || name == ":" || name == "!" || name == " " || name == "quad" ||
            name == "qquad" || name == "hfill" || name == "enspace") {
            at = end;
            continue;
        }
        // These print nothing whatever their argument says, so it is skipped unread.
        // `\hspace*{1em}` needs the extra step because a star is no letter and ends the name.
        if (name == "hspace" || name == "phantom" || name == "hphantom" || name == "vphantom") {
            std::size_t next = end;
            if (next < content.size() && content[next] == '*') ++next;
            // The brace must follow at once here, although read_braced_argument itself would skip
            // blanks.
            if (next >= content.size() || content[next] != '{') return false;
            const auto argument = read_braced_argument(content, next);
            if (!argument) return false;
            at = argument->second;
            continue;
        }
        return false;
    }
    return true;
}

bool is_math_environment(std::string_view name) {
    return std::find(kMathEnvironments.begin(), kMathEnvironments.end(), name) != kMathEnvironments.end();
}

core::Result<std::string> prepare_formula_latex(std::string_view source) {
    BRIVANTA_TRY_VOID(check_length(source));
    std::string_view s = settings::trim_unicode(source);
    while (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    s = settings::trim_unicode(s);
    // Nested wrappers come off one per turn: a `latex` fence around `$$x^2$$` first gives
    // `$$x^2$$`, then `x^2`, and the third turn finds none. Wrappers left after the eighth turn
    // are refused by the scan.
    for (int i = 0; i < kMaxUnwraps; ++i) {
        BRIVANTA_TRY(const auto inner, unwrap_once(s));
        if (!inner) break;
        s = *inner;
    }
    // Checked after unwrapping, so delimiters with nothing between them also count as no formula.
    if (s.empty()) return core::Error::bad_input({"未识别到公式", "No formula was recognized"});
    BRIVANTA_TRY_VOID(scan(s));
    std::string prepared = wrap_cjk_runs(s);
    // Measured again because each wrapped run adds seven characters, which can push a source that
    // passed the first check over the limit.
    BRIVANTA_TRY_VOID(check_length(prepared));
    return prepared;
}

}  // namespace brivanta::formula
