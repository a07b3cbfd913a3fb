/*
 * Carries code, formulas, links, placeholders and numbers through a translation by hiding them
 * behind markers. protect_text walks the trimmed source, asks find_protected_span at each
 * position, and swaps each span it finds for a numbered marker. restore_protected_text checks the
 * reply against those markers before it puts the spans, the source's line breaks and its outer
 * white space back. Offsets and lengths are in bytes, and the walk advances by a whole code point
 * or a whole span.
 */
#include "translate/protection.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/ascii.hpp"
#include "ocr/graphemes.hpp"
#include "translate/text_characters.hpp"

namespace brivanta::translate {

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Expects `rest` to start with a backtick. The closer is a run as long as the opener, so in
// "``a`b``" the single backtick does not end the span and all 7 bytes are covered. Without a
// closer, everything to the end is protected.
std::optional<std::size_t> inline_code(std::string_view rest) {
    const std::size_t run = rest.find_first_not_of('`');
    if (run == std::string_view::npos) return rest.size();
    const std::size_t close = rest.find(std::string(run, '`'), run);
    return close == std::string_view::npos ? rest.size() : close + run;
}

std::optional<std::size_t> delimited_math(std::string_view rest) {
    constexpr std::array<Pair, 3> kPairs{{{"$$", "$$"}, {"\\(", "\\)"}, {"\\[", "\\]"}}};
    for (const auto& [open, close] : kPairs) {
        if (!rest.starts_with(open)) continue;
        // The search starts after the opener, because "$$" is its own closer and would otherwise
        // match itself.
        const std::size_t at = rest.find(close, open.size());
        if (at != std::string_view::npos) return at + close.size();
    }
    return std::nullopt;
}

std::optional<std::size_t> inline_math(std::string_view rest) {
    // "${" is left to the placeholder rule.
    if (!rest.starts_with('$') || rest.starts_with("${")) return std::nullopt;
    const std::size_t close = rest.find('$', 1);
    if (close == std::string_view::npos) return std::nullopt;
    // "$5 and $6" are two prices, not one formula.
    const bool price = rest.size() > 1 && is_ascii_digit(static_cast<unsigned char>(rest[1])) &&
                       close + 1 < rest.size() &&
                       is_ascii_digit(static_cast<unsigned char>(rest[close + 1]));
    // After a refusal here the later rules still run: in "$5 and $6", number takes "$5" as a sign
    // with a digit. A formula may not cross a line break, so a stray dollar sign cannot swallow
    // the lines up to the next one.
    if (price || rest.substr(0, close).find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    return close + 1;
}

std::optional<std::size_t> environment(std::string_view rest) {
    constexpr std::string_view kBegin = "\\begin{";
    if (!rest.starts_with(kBegin)) return std::nullopt;
    const std::size_t name_end = rest.find('}', kBegin.size());
    if (name_end == std::string_view::npos) return std::nullopt;
    // The closer is built from the opener's own name, so an inner environment of another name does
    // not end the span.
    const std::string closer =
        "\\end{" + std::string(rest.substr(kBegin.size(), name_end - kBegin.size())) + "}";
    const std::size_t at = rest.find(closer, name_end + 1);
    if (at == std::string_view::npos) return std::nullopt;
    return at + closer.size();
}

// Covers the command's name and the bracket groups that directly follow it: "\frac{1}{2} x" gives
// a span up to and including "{2}".
std::optional<std::size_t> command(std::string_view rest) {
    if (rest.size() < 2 || rest[0] != '\\' || !is_ascii_letter(rest[1])) return std::nullopt;
    std::size_t end = 1;
    while (end < rest.size() && is_ascii_letter(rest[end])) ++end;
    while (end < rest.size() && (rest[end] == '{' || rest[end] == '[')) {
        const char open = rest[end];
        const char close = open == '{' ? '}' : ']';
        // Counting depth lets a group hold others of its kind, as in "{a{b}}". Only brackets of
        // the kind that opened the group are counted.
        int depth = 0;
        std::size_t at = end;
        for (; at < rest.size(); ++at) {
            if (rest[at] == open) ++depth;
            if (rest[at] == close && --depth == 0) break;
        }
        // A group that never closes is left out, but what came before it stays: "\frac{a}{b"
        // protects "\frac{a}".
        if (at == rest.size()) break;
        end = at + 1;
    }
    return end;
}

bool ends_url(char32_t c) {
    return ocr::is_white_space_code_point(c) || c == '"' || c == '`' || c == '<' || c == '>' ||
           c == 0x3002 || c == 0xFF0C || c == 0xFF1B;
}

// Takes everything up to a code point that ends_url accepts, then gives back what more likely
// belongs to the sentence around the link.
std::optional<std::size_t> url(std::string_view rest) {
    if (!rest.starts_with("https://") && !rest.starts_with("http://") && !rest.starts_with("www."))
        return std::nullopt;
    std::size_t end = 0;
    while (end < rest.size()) {
        const auto c = ocr::code_point_at(rest, end);
        if (ends_url(c.value)) break;
        end += c.length;
    }
    std::string_view link = rest.substr(0, end);
    while (!link.empty() && std::string_view(",.!;").find(link.back()) != std::string_view::npos)
        link.remove_suffix(1);
    constexpr std::array<std::pair<char, char>, 3> kBrackets{{{'(', ')'}, {'[', ']'}, {'{', '}'}}};
    // A closing bracket is dropped only while it outnumbers its opener. A link ending in "x(1))"
    // loses one bracket and keeps "x(1)", so balanced brackets in a path survive.
    for (const auto& [open, close] : kBrackets) {
        while (link.ends_with(close) && std::ranges::count(link, close) > std::ranges::count(link, open))
            link.remove_suffix(1);
    }
    return link.size();
}

// Tells a placeholder from ordinary text in braces. The caller trims first, so "{ user.name }"
// passes, while the space inside "{user name}" refuses it.
bool placeholder_inner(std::string_view inner) {
    if (inner.empty()) return false;
    for (std::size_t at = 0; at < inner.size();) {
        const auto c = ocr::code_point_at(inner, at);
        at += c.length;
        if (is_letter(c.value) || is_numeric(c.value)) continue;
        if (c.value < 0x80 && std::string_view("_.:-[]").find(static_cast<char>(c.value)) !=
                                  std::string_view::npos)
            continue;
        return false;
    }
    return true;
}

std::optional<std::size_t> placeholder(std::string_view rest) {
    constexpr std::array<Pair, 3> kPairs{{{"${", "}"}, {"{{", "}}"}, {"{", "}"}}};
    for (const auto& [open, close] : kPairs) {
        if (!rest.starts_with(open)) continue;
        const std::size_t at = rest.find(close, open.size());
        // A missing closer or unsuitable content moves on to the next pair instead of ending the
        // search.
        if (at == std::string_view::npos) continue;
        if (placeholder_inner(trim_white_space(rest.substr(open.size(), at - open.size()))))
            return at + close.size();
    }
    return std::nullopt;
}

std::optional<std::size_t> format_specifier(std::string_view rest) {
    if (!rest.starts_with('%')) return std::nullopt;
    std::size_t at = 1;
    // Skips positions, flags, widths and precisions in whatever order they come. In "%1$s" it
    // passes "1$" and stops at "s", giving a length of 4.
    while (at < rest.size() && (is_ascii_digit(static_cast<unsigned char>(rest[at])) ||
                                std::string_view("$.-+").find(rest[at]) != std::string_view::npos))
        ++at;
    if (at < rest.size() && std::string_view("sdifugxX").find(rest[at]) != std::string_view::npos)
        return at + 1;
    return std::nullopt;
}

bool is_sign(char32_t c) {
    return c == '+' || c == '-' || c == 0x2212 || c == 0xFFE5 || c == 0xA5 || c == '$' ||
           c == 0x20AC || c == 0xA3;
}

bool is_number_joiner(char32_t c) {
    return c == '.' || c == ',' || c == '/' || c == '%' || c == '+' || c == '-' || c == 0x2212;
}

// The length of an exponent ("e", signs, then a digit) at `rest`, or 0.
std::size_t exponent(std::string_view rest) {
    if (rest.empty() || (rest[0] != 'e' && rest[0] != 'E')) return 0;
    std::size_t at = 1;
    while (at < rest.size() && (rest[at] == '+' || rest[at] == '-')) ++at;
    // The length leaves out the digit itself, which number takes on its next turn: "e+3" gives 2.
    // In "5em" no digit follows the "e", so the result is 0 and the number ends after "5".
    return at < rest.size() && is_numeric(ocr::code_point_at(rest, at).value) ? at : 0;
}

// Reads a whole figure as one span: "-1,200.5e+3" is a sign, digits with joiners, then an
// exponent. A sign counts only directly before a numeric character. Joiners need no digit after
// them, so "50%" keeps its percent sign. `rest` must not be empty, which find_protected_span
// ensures.
std::optional<std::size_t> number(std::string_view rest) {
    const auto first = ocr::code_point_at(rest, 0);
    std::size_t end = 0;
    if (is_numeric(first.value)) {
        end = first.length;
    } else if (is_sign(first.value) && first.length < rest.size() &&
               is_numeric(ocr::code_point_at(rest, first.length).value)) {
        end = first.length;
    } else {
        return std::nullopt;
    }
    while (end < rest.size()) {
        const auto c = ocr::code_point_at(rest, end);
        if (is_numeric(c.value) || is_number_joiner(c.value)) {
            end += c.length;
        } else if (const std::size_t e = exponent(rest.substr(end)); e > 0) {
            end += e;
        } else {
            break;
        }
    }
    return end;
}

// Lengthens the prefix until the source does not contain it in any ASCII case. Restoring relies on
// this: a prefix found in the reply cannot have come from the source's own text.
std::string marker_prefix_for(std::string_view source) {
    const std::string lower = core::ascii_lower(source);
    std::string prefix(kMarkerPrefix);
    while (lower.find(core::ascii_lower(prefix)) != std::string::npos) prefix += '_';
    return prefix;
}

// Byte offsets and sequences of the line breaks of `text`; "\r\n" is one break.
std::vector<std::pair<std::size_t, std::string_view>> line_breaks(std::string_view text) {
    std::vector<std::pair<std::size_t, std::string_view>> breaks;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            breaks.emplace_back(at, text.substr(at, 2));
            // Steps over the "\n" of a pair, which would otherwise be counted as a second break.
            ++at;
        } else if (text[at] == '\r' || text[at] == '\n') {
            breaks.emplace_back(at, text.substr(at, 1));
        }
    }
    return breaks;
}

// Non-overlapping occurrences of `needle`.
std::size_t occurrences(std::string_view text, std::string_view needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

}  // namespace

std::optional<std::size_t> find_protected_span(std::string_view rest) {
    if (rest.empty()) return std::nullopt;
    if (rest.starts_with('`')) return inline_code(rest);
    // The order matters. inline_math would take the opening "$$" of a display formula as a
    // complete span, and command would stop after "\begin{name}" instead of reaching the matching
    // end.
    for (auto rule : {delimited_math, inline_math, environment, command, url, placeholder,
                      format_specifier, number}) {
        if (auto length = rule(rest); length && *length > 0) return length;
    }
    return std::nullopt;
}

ProtectedText protect_text(std::string_view source) {
    ProtectedText text;
    text.source = std::string(source);
    text.marker_prefix = marker_prefix_for(source);
    // Outer white space is not part of the protected text; restore_protected_text takes it from
    // the source again.
    const std::string_view body = trim_white_space(source);
    for (std::size_t at = 0; at < body.size();) {
        if (const auto length = find_protected_span(body.substr(at))) {
            // The closing "__" keeps markers distinct: without it, marker 1 would also be found
            // inside marker 10.
            ProtectedSpan span{text.marker_prefix + std::to_string(text.spans.size()) + "__",
                               std::string(body.substr(at, *length))};
            text.protected_text += span.marker;
            text.spans.push_back(std::move(span));
            at += *length;
            continue;
        }
        const auto c = ocr::code_point_at(body, at);
        text.protected_text.append(body.substr(at, c.length));
        // Only letters outside the spans count. A text of nothing but code and numbers keeps this
        // false, and then needs_request asks for no translation.
        text.has_letters = text.has_letters || is_letter(c.value);
        at += c.length;
    }
    return text;
}

core::Error protection_failed_error() {
    return core::Error::bad_input({"译文未完整保留代码、数字或表格结构，请重试；原文已保留",
                                   "Translation changed protected content or table structure; "
                                   "retry. The source is preserved"});
}

core::Result<std::string> restore_protected_text(const ProtectedText& text, std::string_view reply) {
    // Without letters there was nothing to translate, so the reply is ignored and may be empty.
    if (!text.has_letters) return text.source;
    const std::string_view trimmed_reply = trim_white_space(reply);
    std::string rest(trimmed_reply);
    for (const auto& span : text.spans) {
        // A marker that is missing, altered or repeated fails the whole reply. Each one found is
        // erased from this copy, so that `rest` ends up holding only the service's own words.
        if (occurrences(rest, span.marker) != 1) return std::unexpected(protection_failed_error());
        rest.erase(rest.find(span.marker), span.marker.size());
    }
    // The source's numbers all went into spans, so a number left here was added by the service,
    // and a leftover prefix belongs to a damaged or invented marker. Markers contain digits
    // themselves, which is why they are erased first.
    if (core::ascii_lower(rest).find(core::ascii_lower(text.marker_prefix)) != std::string::npos ||
        contains_numeric(rest))
        return std::unexpected(protection_failed_error());

    std::string result(trimmed_reply);
    for (const auto& span : text.spans) {
        // The search cannot fail, as the loop above found each marker once. It cannot hit restored
        // text either, because the source does not contain the prefix.
        result.replace(result.find(span.marker), span.marker.size(), span.span_text);
    }
    if (result.empty()) return std::unexpected(protection_failed_error());

    const std::string_view source = text.source;
    const std::string_view trimmed_source = trim_white_space(source);
    const auto source_breaks = line_breaks(trimmed_source);
    const auto result_breaks = line_breaks(result);
    // Equal counts of breaks and tabs are required; the loop below also relies on this when it
    // pairs breaks by index.
    if (source_breaks.size() != result_breaks.size() ||
        std::ranges::count(trimmed_source, '\t') != std::ranges::count(result, '\t'))
        return std::unexpected(protection_failed_error());

    // Rebuilds the text with the source's own break sequences: for the source "a\r\nb" and the
    // result "x\ny", it copies "x", adds "\r\n", skips the "\n" and then copies "y".
    std::string joined(leading_white_space(source));
    std::size_t copied = 0;
    for (std::size_t i = 0; i < result_breaks.size(); ++i) {
        const auto [at, sequence] = result_breaks[i];
        joined.append(result, copied, at - copied);
        joined.append(source_breaks[i].second);
        copied = at + sequence.size();
    }
    joined.append(result, copied);
    // What follows the trimmed part is the source's trailing white space.
    joined.append(source.substr(leading_white_space(source).size() + trimmed_source.size()));
    return joined;
}

// Compares the last `count` bytes of `text` with the first `count` of `prefix`: "xa" with the
// prefix "ab" and a count of 1 is true. A count longer than either is false, and a count of 0 is
// true.
bool ends_with_partial_marker(std::string_view text, std::string_view prefix, std::size_t count) {
    if (count > prefix.size() || count > text.size()) return false;
    return core::equals_ignoring_ascii_case(text.substr(text.size() - count), prefix.substr(0, count));
}

}  // namespace brivanta::translate
