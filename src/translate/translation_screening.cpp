/*
 * Decides whether a recognised text block is worth translating and, if not, why. The first rule
 * that applies wins: skew, no letters, links and code, then the share of each script measured
 * against the target language. The letters are counted by script once, for both the no-letters
 * rule and the language rules. A target without a rule of its own translates whatever passed the
 * earlier checks.
 */
#include "translate/translation_screening.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ocr/graphemes.hpp"
#include "core/utf8.hpp"
#include "core/ascii.hpp"
#include "translate/text_characters.hpp"

namespace brivanta::translate {

namespace {

constexpr std::string_view kCodeSymbols = "{}[]()<>;=$|\\/*`_#&~^";

struct LetterCounts {
    std::size_t kana = 0, hangul = 0, han = 0, latin = 0, other = 0;
    std::size_t total() const { return kana + hangul + han + latin + other; }
};

LetterCounts count_letters(std::string_view text) {
    LetterCounts counts;
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, length] = ocr::code_point_at(text, i);
        i += length;
        // The script ranges are tested before the Unicode property, so `other` takes the
        // alphabetic characters left over: “café” gives latin 3 and other 1.
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF)) {
            ++counts.kana;
        } else if ((c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF) ||
                   (c >= 0x1100 && c <= 0x11FF)) {
            ++counts.hangul;
        } else if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
                   (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FFFF)) {
            ++counts.han;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            ++counts.latin;
        } else if (c >= 0x80 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) {
            ++counts.other;
        }
    }
    return counts;
}

// The tokens are views into `text`, which must outlive them. A run of white space yields no empty
// tokens.
std::vector<std::string_view> split_at_white_space(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        const auto c = ocr::code_point_at(text, i);
        if (ocr::is_white_space_code_point(c.value)) {
            if (i > start) tokens.push_back(text.substr(start, i - start));
            start = i + c.length;
        }
        i += c.length;
    }
    if (start < text.size()) tokens.push_back(text.substr(start));
    return tokens;
}

// True for a token holding one of the listed characters, or two non-empty parts separated by dots.
// “Hello.” loses its edge dot and has 1 part, “main.cpp” has 2, and “...” is trimmed to nothing
// and has 0.
bool looks_like_identifier(std::string_view token) {
    constexpr std::string_view kEdge = ".,:;!?";
    while (!token.empty() && kEdge.find(token.front()) != std::string_view::npos)
        token.remove_prefix(1);
    while (!token.empty() && kEdge.find(token.back()) != std::string_view::npos)
        token.remove_suffix(1);
    if (token.find_first_of("/<=>@\\_{}") != std::string_view::npos) return true;
    std::size_t parts = 0, start = 0;
    while (start <= token.size()) {
        const auto dot = token.find('.', start);
        const auto part = token.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (!part.empty()) ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts >= 2;
}

} // namespace

bool quad_is_skewed(const ocr::OcrQuad& quad) {
    const float dx = quad[1].x - quad[0].x;
    // Only the edge between the first two corners is measured. With dx 100 a rise of 10 passes and
    // 15 is skewed; a dx of zero or less means the edge runs vertically or backwards.
    return dx <= 0 || std::abs(quad[1].y - quad[0].y) > 0.12f * dx;
}

TranslationTextKind classify_text_for_translation(const TranslationBlock& block,
                                                  std::string_view target_language) {
    if (block.skewed) return TranslationTextKind::RotatedOrVertical;
    const LetterCounts letters = count_letters(block.text);
    // Must precede the language rules: with a total of 0 the zh, en and ko comparisons would all
    // hold and report the block as already in the target language.
    if (letters.total() == 0) return TranslationTextKind::NumbersOrSymbols;
    const std::string_view text = trim_white_space(block.text);
    const std::string lower = core::ascii_lower(text);
    if (lower.find("://") != std::string::npos || lower.starts_with("www.") ||
        text.starts_with("$ ")) {
        return TranslationTextKind::CodeOrLinks;
    }
    const auto tokens = split_at_white_space(text);
    const bool ascii_only =
        tokens.size() == 1 && std::all_of(tokens[0].begin(), tokens[0].end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        });
    if (ascii_only && looks_like_identifier(tokens[0])) return TranslationTextKind::CodeOrLinks;
    if (!tokens.empty()) {
        std::size_t characters = 0, symbols = 0;
        for (std::size_t i = 0; i < text.size();) {
            const auto c = ocr::code_point_at(text, i);
            i += c.length;
            if (ocr::is_white_space_code_point(c.value)) continue;
            ++characters;
            // The range test guards the narrowing: U+4E28 cut to one byte would be 0x28, which is
            // “(”.
            if (c.value < 0x80 &&
                kCodeSymbols.find(static_cast<char>(c.value)) != std::string_view::npos)
                ++symbols;
        }
        // “if (a);” has 6 characters and 3 symbols, 300 against 90, so it is code. “Open settings
        // (beta)” has 18 and 2, 200 against 270, and goes on. The minimum of 6 keeps one symbol
        // from deciding a very short text.
        if (characters >= 6 && 100 * symbols >= 15 * characters)
            return TranslationTextKind::CodeOrLinks;
    }
    const std::string tag = core::ascii_lower(trim_white_space(target_language));
    const std::size_t total = letters.total();
    if (tag == "zh" || tag == "zh-cn" || tag == "zh-hans" || tag == "zh-sg" || tag == "zh-tw" ||
        tag == "zh-hk" || tag == "zh-hant") {
        // One kana or Hangul letter is enough to translate, since Japanese text can be mostly Han.
        // Otherwise Han needs 60% of the letters: 6 Han and 4 Latin are left alone, 5 and 5 are
        // translated.
        if (letters.kana > 0 || letters.hangul > 0) return TranslationTextKind::Translate;
        return 10 * letters.han >= 6 * total ? TranslationTextKind::AlreadyInTargetLanguage
                                             : TranslationTextKind::Translate;
    }
    if (tag == "en" || tag == "en-us" || tag == "en-gb") {
        return letters.latin == total ? TranslationTextKind::AlreadyInTargetLanguage
                                      : TranslationTextKind::Translate;
    }
    if (tag == "ja") {
        // Text in Han alone could be Chinese, so it is translated; a single kana settles it as
        // Japanese.
        return letters.kana > 0 ? TranslationTextKind::AlreadyInTargetLanguage
                                : TranslationTextKind::Translate;
    }
    if (tag == "ko") {
        // Half is enough: 3 Hangul and 3 Latin letters compare as 6 against 6.
        return 2 * letters.hangul >= total ? TranslationTextKind::AlreadyInTargetLanguage
                                           : TranslationTextKind::Translate;
    }
    return TranslationTextKind::Translate;
}

} // namespace brivanta::translate
