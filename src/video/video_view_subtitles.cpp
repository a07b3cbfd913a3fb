/*
 * Turns a subtitle file into a track of timed cues and answers which of them belong to a moment.
 * Bytes are read under a size limit, decoded to UTF-8, cut into lines and then into blocks
 * separated by blank lines, and each block is parsed as one cue in either the comma style or the
 * WebVTT style. The first error ends the whole parse, and a cancel flag is polled along the way.
 * The sorted cues and a running maximum of their end times then let the lookup use binary search.
 */
#include "video/video_view_subtitles.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/file_io/unique_fd.hpp"
#include "core/utf8.hpp"
#include "image/decode/image_collection.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::video {
namespace {

constexpr std::size_t kLineLimit = 100'000;
// In bytes, like the cue text limit below, and measured without the line ending.
constexpr std::size_t kLineLength = 16'384;
// Counts the blocks parsed as cues, including those whose text turns out empty.
constexpr std::size_t kCueLimit = 20'000;
constexpr std::size_t kCueLines = 128;
constexpr std::size_t kCueText = 32'768;

const core::BilingualText kFileBytes{"文件字节数", "file byte count"};
const core::BilingualText kDecodedBytes{"解码后文本字节数", "decoded text byte count"};

// Relaxed order is enough, as the flag only asks the work to stop and no other data is read on the
// strength of it.
bool cancelled(const std::atomic<bool>& cancel) { return cancel.load(std::memory_order_relaxed); }

// --- decoding --------------------------------------------------------------------------------

SubtitleResult<std::string> decode_utf16(std::span<const std::uint8_t> bytes, bool little_endian,
                                         const std::atomic<bool>& cancel) {
    // Two bytes make a unit, so an odd count means a cut file. The check also keeps `unit` within
    // bounds, since each offset below the size then has a second byte.
    if (bytes.size() % 2 != 0) return std::unexpected(SubtitleError::encoding());
    std::string text;
    // A two-byte unit needs at most three bytes in UTF-8; a surrogate pair, four bytes here, needs
    // four.
    text.reserve(std::min(bytes.size() / 2 * 3, kSubtitleFileLimit));
    const auto unit = [&](std::size_t at) {
        return static_cast<char16_t>(little_endian ? bytes[at] | bytes[at + 1] << 8 : bytes[at] << 8 | bytes[at + 1]);
    };
    std::size_t results = 0;
    for (std::size_t at = 0; at < bytes.size(); ++results) {
        if (results % 1024 == 0 && cancelled(cancel)) return std::unexpected(SubtitleError::canceled());
        char32_t c = unit(at);
        at += 2;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (at >= bytes.size()) return std::unexpected(SubtitleError::encoding());
            const char32_t low = unit(at);
            if (low < 0xDC00 || low > 0xDFFF) return std::unexpected(SubtitleError::encoding());
            // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high half without
            // a low one, or a low half alone, is refused as an encoding error.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::unexpected(SubtitleError::encoding());
        }
        if (c == 0) return std::unexpected(SubtitleError::encoding());
        core::append_utf8(text, c);
        // Checked after each character, so the text can pass the limit by one character at most
        // before the work stops.
        if (text.size() > kSubtitleFileLimit) return std::unexpected(SubtitleError::limit(kDecodedBytes));
    }
    return text;
}

// A byte order mark selects UTF-16 in either order; anything else has to be valid UTF-8, whose own
// mark is dropped so that it does not become part of the first line.
SubtitleResult<std::string> decode_subtitle_bytes(std::span<const std::uint8_t> bytes, const std::atomic<bool>& cancel) {
    if (cancelled(cancel)) return std::unexpected(SubtitleError::canceled());
    if (bytes.size() > kSubtitleFileLimit) return std::unexpected(SubtitleError::limit(kFileBytes));
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return decode_utf16(bytes.subspan(2), true, cancel);
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return decode_utf16(bytes.subspan(2), false, cancel);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!settings::is_valid_utf8(text)) return std::unexpected(SubtitleError::encoding());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.size() > kSubtitleFileLimit) return std::unexpected(SubtitleError::limit(kDecodedBytes));
    // Searched in slices so that a cancel is noticed between them. A zero byte is refused here
    // just as in the UTF-16 path.
    for (std::size_t at = 0; at < text.size(); at += 8192) {
        if (cancelled(cancel)) return std::unexpected(SubtitleError::canceled());
        if (text.substr(at, 8192).find('\0') != std::string_view::npos) return std::unexpected(SubtitleError::encoding());
    }
    return std::string(text);
}

// --- time stamps -----------------------------------------------------------------------------

std::optional<std::uint64_t> fixed_digits(std::string_view text, std::size_t count) {
    if (text.size() != count) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::optional<std::uint64_t> any_digits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying: `value * 10 + digit` fits just when `value` is no larger than
        // this quotient.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// --- lines and blocks ------------------------------------------------------------------------

struct Line {
    // Points into the decoded text, which must outlive the lines; the finished cues hold copies of
    // their own.
    std::string_view text;
    std::uint64_t number;  // from 1
};

bool blank(std::string_view line) { return settings::trim_unicode(line).empty(); }

// The word has to stand alone or be followed by a space or tab: "WEBVTT" and "WEBVTT title" match,
// "WEBVTTX" does not.
bool starts_with_word(std::string_view trimmed, std::string_view word) {
    return trimmed == word || (trimmed.starts_with(word) && trimmed.size() > word.size() &&
                               (trimmed[word.size()] == ' ' || trimmed[word.size()] == '\t'));
}

bool has_control_character_except_tab(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        // Decoded character by character, because bytes 0x80 to 0x9F also occur inside ordinary
        // multi-byte UTF-8 characters and must not count as controls there.
        const char32_t c = settings::decode_utf8_at(text, at, length);
        if (c != '\t' && (c <= 0x1F || (c >= 0x7F && c <= 0x9F))) return true;
        at += length;
    }
    return false;
}

// Removes the tags of text styling (and, in WebVTT, time stamps inside a cue); others stay as written.
SubtitleResult<std::string> strip_markup(std::string_view text, bool webvtt, const std::atomic<bool>& cancel) {
    static constexpr std::array<std::string_view, 9> kStyling{"b", "c", "i", "u", "v", "rt", "font", "lang", "ruby"};
    std::string out;
    out.reserve(text.size());
    // Where the last '<' without its '>' stands. Text after it is held back until it proves to be
    // a tag or not.
    std::optional<std::size_t> open;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at % 1024 == 0 && core::is_utf8_boundary(text, at) && cancelled(cancel))
            return std::unexpected(SubtitleError::canceled());
        const char c = text[at];
        if (c == '<') {
            // A second '<' shows that the first was plain text: "a < b <i>x</i>" becomes "a < b
            // x".
            if (open) out.append(text.substr(*open, at - *open));
            open = at;
        } else if (c == '>' && open) {
            const std::string_view content = settings::trim_unicode(text.substr(*open + 1, at - *open - 1));
            std::string_view name = content.starts_with('/') ? content.substr(1) : content;
            // Cuts off classes and attributes, so "c.yellow" is compared as "c" and "v Anna" as
            // "v". The comparison is case-sensitive.
            name = name.substr(0, name.find_first_of("\t\n\f\r ."));
            const bool styling = std::ranges::find(kStyling, name) != kStyling.end();
            const bool time_stamp = webvtt && parse_subtitle_time(content, true).has_value();
            if (!styling && !time_stamp) out.append(text.substr(*open, at - *open + 1));
            open.reset();
        } else if (!open) {
            out.push_back(c);
        }
    }
    // A '<' that was never closed is kept with all that follows it.
    if (open) out.append(text.substr(*open));
    return out;
}

bool is_control_code_point(std::uint32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Reads "#65" and "#x41" alike as 65. No value means the name is not a numeric reference; whether
// the number is a character that may be shown is left to the caller.
std::optional<std::uint32_t> reference_number(std::string_view name) {
    if (!name.starts_with('#')) return std::nullopt;
    name.remove_prefix(1);
    const bool hex = name.starts_with('x') || name.starts_with('X');
    if (hex) {
        name.remove_prefix(1);
        if (name.starts_with('+')) name.remove_prefix(1);
    }
    if (name.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : name) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Stopping at 32 bits also keeps the 64-bit value from overflowing on a long run of
        // digits.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Makes a single pass and does not look again at what it wrote, so "&amp;lt;" becomes "&lt;" and
// not "<".
SubtitleResult<std::string> replace_references(std::string_view text, const std::atomic<bool>& cancel) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kNamed{{
        {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"},
        {"nbsp", "\u00A0"}, {"lrm", "\u200E"}, {"rlm", "\u200F"},
    }};
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '&') {
            out.push_back(text[at]);
            continue;
        }
        // Looks at the next 32 bytes only, so a stray '&' in a long text does not cause a search
        // to its end.
        const std::size_t semicolon = text.substr(at + 1, 32).find(';');
        if (semicolon == std::string_view::npos) {
            out.push_back('&');
            continue;
        }
        const std::string_view name = text.substr(at + 1, semicolon);
        const auto named = std::ranges::find(kNamed, name, &std::pair<std::string_view, std::string_view>::first);
        if (named != kNamed.end()) {
            out.append(named->second);
        } else if (const auto number = reference_number(name)) {
            const std::uint32_t c = *number;
            // A surrogate, a number beyond the Unicode range or a control character, such as
            // "&#0;", becomes U+FFFD, so a reference cannot bring in what the control check on the
            // raw lines refuses.
            const bool usable = !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF && !is_control_code_point(c);
            core::append_utf8(out, usable ? static_cast<char32_t>(c) : U'\uFFFD');
        } else {
            // An unknown name stays as written: the '&' is copied here and the following
            // characters by later passes.
            out.push_back('&');
            continue;
        }
        // Moves to the semicolon, and the loop's own increment steps past it.
        at += semicolon + 1;
    }
    if (cancelled(cancel)) return std::unexpected(SubtitleError::canceled());
    return out;
}

// Needs a block of at least one line, none of them blank. Returns an empty optional, not an error,
// when a well-formed cue has no text left; the caller then skips it.
SubtitleResult<std::optional<SubtitleCue>> parse_cue(std::span<const Line> block, bool webvtt,
                                                      const std::atomic<bool>& cancel) {
    static const core::BilingualText kBadRange{"时间段无效或结束不晚于开始", "Invalid time range or end is not after start"};
    std::size_t timing = 0;
    // A first line without an arrow is taken as the cue's index or name, and the time range must
    // follow on the next. Outside WebVTT it must be all digits.
    if (block[0].text.find("-->") == std::string_view::npos) {
        if (!webvtt) {
            const std::string_view index = settings::trim_unicode(block[0].text);
            if (!std::ranges::all_of(index, [](char c) { return c >= '0' && c <= '9'; }))
                return std::unexpected(SubtitleError::line(block[0].number, {"字幕序号无效", "Invalid subtitle index"}));
        }
        if (block.size() == 1)
            return std::unexpected(SubtitleError::line(block[0].number, {"缺少字幕时间段", "Missing subtitle time range"}));
        timing = 1;
    }
    const Line& line = block[timing];
    const std::size_t arrow = line.text.find("-->");
    if (arrow == std::string_view::npos) return std::unexpected(SubtitleError::line(line.number, kBadRange));
    const std::string_view after = line.text.substr(arrow + 3);
    if (after.find("-->") != std::string_view::npos) return std::unexpected(SubtitleError::line(line.number, kBadRange));
    const std::string_view start_text = settings::trim_unicode(line.text.substr(0, arrow));
    std::string_view end_text = settings::trim_unicode(after);
    // In WebVTT, cue settings may follow the end time: "00:02.000 align:start" is cut to
    // "00:02.000". In the other style such a tail makes the time invalid.
    if (webvtt) end_text = end_text.substr(0, end_text.find_first_of(" \t\n\f\r"));
    const auto start = parse_subtitle_time(start_text, webvtt);
    const auto end = parse_subtitle_time(end_text, webvtt);
    // The end must lie strictly after the start, so a cue of no length is refused with the whole
    // file.
    if (!start || !end || *start >= *end) return std::unexpected(SubtitleError::line(line.number, kBadRange));

    const std::span<const Line> text_lines = block.subspan(timing + 1);
    if (text_lines.size() > kCueLines)
        return std::unexpected(SubtitleError::limit({"单条字幕行数", "lines per cue"}));
    static const core::BilingualText kCueTextLimit{"单条字幕文本", "cue text length"};
    std::string text;
    for (const Line& text_line : text_lines) {
        if (has_control_character_except_tab(text_line.text))
            return std::unexpected(SubtitleError::line(text_line.number, {"字幕包含无效控制字符",
                                                                          "Subtitle contains invalid control characters"}));
        // Comparing addresses finds the first line, so line breaks go between the lines and not
        // before them.
        if (&text_line != &text_lines.front()) text.push_back('\n');
        text.append(settings::trim_unicode(text_line.text));
        if (text.size() > kCueText) return std::unexpected(SubtitleError::limit(kCueTextLimit));
    }
    auto plain = strip_markup(text, webvtt, cancel);
    if (!plain) return std::unexpected(plain.error());
    // Has to come after the tags are removed: "&lt;i&gt;" is then shown as "<i>" and not taken for
    // styling.
    auto resolved = replace_references(*plain, cancel);
    if (!resolved) return std::unexpected(resolved.error());
    std::ranges::replace(*resolved, '\t', ' ');
    const std::string_view cleaned = settings::trim_unicode(*resolved);
    // For example, a cue that held nothing but tags.
    if (cleaned.empty()) return std::optional<SubtitleCue>();
    if (cleaned.size() > kCueText) return std::unexpected(SubtitleError::limit(kCueTextLimit));
    // The casts keep the values, because `parse_subtitle_time` returns nothing above INT64_MAX.
    return std::optional<SubtitleCue>(SubtitleCue{std::string(cleaned), SubtitleTime(static_cast<std::int64_t>(*start)),
                                                  SubtitleTime(static_cast<std::int64_t>(*end))});
}

SubtitleResult<SubtitleTrack> parse_subtitle_text(std::string_view text, const std::atomic<bool>& cancel) {
    std::vector<Line> lines;
    // The text "a\n" yields two lines, "a" and an empty one; the final empty line counts towards
    // the line limit too.
    for (std::size_t at = 0;;) {
        if (cancelled(cancel)) return std::unexpected(SubtitleError::canceled());
        const std::size_t feed = text.find('\n', at);
        std::string_view line = text.substr(at, feed == std::string_view::npos ? std::string_view::npos : feed - at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (lines.size() == kLineLimit) return std::unexpected(SubtitleError::limit({"总行数", "line count"}));
        if (line.size() > kLineLength) return std::unexpected(SubtitleError::limit({"单行长度", "line length"}));
        lines.push_back({line, lines.size() + 1});
        if (feed == std::string_view::npos) break;
        at = feed + 1;
    }
    const auto first = std::ranges::find_if(lines, [](const Line& l) { return !blank(l.text); });
    if (first == lines.end()) return std::unexpected(SubtitleError::no_text());

    SubtitleTrack track;
    // The first line that is not blank decides the style for the whole file, and with it the time
    // format and the tags that are removed.
    track.webvtt = starts_with_word(settings::trim_unicode(first->text), "WEBVTT");
    auto at = first;
    if (track.webvtt) {
        // The header runs to the first blank line. An arrow in it would mean that a cue follows
        // without that line and would be lost as header text, so it is an error.
        for (; at != lines.end() && !blank(at->text); ++at) {
            if (cancelled(cancel)) return std::unexpected(SubtitleError::canceled());
            const std::string_view rest = settings::trim_unicode(at->text);
            if (rest.starts_with("X-TIMESTAMP-MAP")) {
                // Skips the 15 characters of the name. Only a name followed by '=', with spaces or
                // tabs allowed before it, is refused, since the cue times would then depend on an
                // outside clock.
                std::string_view tail = rest.substr(15);
                while (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) tail.remove_prefix(1);
                if (tail.starts_with('='))
                    return std::unexpected(SubtitleError::line(at->number, {"暂不支持带外部时间映射的字幕",
                                                                            "External subtitle timestamp mapping is not supported"}));
            }
            if (at->text.find("-->") != std::string_view::npos)
                return std::unexpected(SubtitleError::line(at->number, {"字幕头后缺少空行",
                                                                        "Missing blank line after the subtitle header"}));
        }
    }
    std::size_t blocks = 0;
    while (at != lines.end()) {
        if (cancelled(cancel)) return std::unexpected(SubtitleError::canceled());
        if (blank(at->text)) {
            ++at;
            continue;
        }
        const auto block_end = std::find_if(at, lines.end(), [](const Line& l) { return blank(l.text); });
        // `at` stands on a line that is not blank, so the block has at least one line, as
        // `parse_cue` requires.
        const std::span<const Line> block(&*at, static_cast<std::size_t>(block_end - at));
        at = block_end;
        if (track.webvtt) {
            const std::string_view head = settings::trim_unicode(block[0].text);
            // Comments and style or region definitions hold no cue and do not count towards the
            // limit. "NOTE" may have text after it; the other two must stand alone on their line.
            if (starts_with_word(head, "NOTE") || head == "STYLE" || head == "REGION") continue;
        }
        if (blocks == kCueLimit) return std::unexpected(SubtitleError::limit({"字幕条数", "cue count"}));
        ++blocks;
        auto cue = parse_cue(block, track.webvtt, cancel);
        if (!cue) return std::unexpected(cue.error());
        if (*cue) track.cues.push_back(std::move(**cue));
    }
    if (cancelled(cancel)) return std::unexpected(SubtitleError::canceled());
    if (track.cues.empty()) return std::unexpected(SubtitleError::no_text());
    // The lookup searches by start time and needs this order. Being stable, the sort keeps cues
    // with the same start in file order.
    std::ranges::stable_sort(track.cues, {}, &SubtitleCue::start);
    SubtitleTime latest{0};
    // Entry i is the latest end among cues 0 to i. Cues of 0–10 s, 2–3 s and 5–6 s give 10, 10,
    // 10. Unlike the ends themselves, this row never falls, so it can be searched by halves.
    for (const SubtitleCue& cue : track.cues) track.end_maxima.push_back(latest = std::max(latest, cue.end));
    return track;
}

}  // namespace

// Gives milliseconds: "01:02:03,456" is 3'723'456, and in WebVTT "02:03.456" is 123'456. Hours may
// be left out in WebVTT only and may have any number of digits; the other fields have fixed
// widths.
std::optional<std::uint64_t> parse_subtitle_time(std::string_view text, bool webvtt) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t colon = text.find(':', at);
        parts.push_back(text.substr(at, colon == std::string_view::npos ? std::string_view::npos : colon - at));
        if (colon == std::string_view::npos) break;
        at = colon + 1;
    }
    std::uint64_t hours = 0;
    if (parts.size() == 3) {
        const auto h = any_digits(parts[0]);
        if (!h) return std::nullopt;
        hours = *h;
        parts.erase(parts.begin());
    } else if (parts.size() != 2 || !webvtt) {
        return std::nullopt;
    }
    const auto minutes = fixed_digits(parts[0], 2);
    // WebVTT separates the milliseconds with a point, the other style with a comma; the wrong one
    // makes the time invalid.
    const std::size_t separator = parts[1].find(webvtt ? '.' : ',');
    if (!minutes || *minutes > 59 || separator == std::string_view::npos) return std::nullopt;
    const auto seconds = fixed_digits(parts[1].substr(0, separator), 2);
    const auto millis = fixed_digits(parts[1].substr(separator + 1), 3);
    if (!seconds || *seconds > 59 || !millis) return std::nullopt;
    std::uint64_t value = 0;
    // Hours can be any 64-bit number, so both the product and the sum are checked. The minutes and
    // seconds part stays below one hour and needs no check of its own.
    if (__builtin_mul_overflow(hours, 3'600'000ull, &value) ||
        __builtin_add_overflow(value, *minutes * 60'000 + *seconds * 1'000 + *millis, &value))
        return std::nullopt;
    // Cue times are durations of signed milliseconds.
    if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return value;
}

// The decoded text lives here until parsing is done, because the lines inside the parser are views
// into it.
SubtitleResult<SubtitleTrack> parse_subtitles(std::span<const std::uint8_t> bytes, const std::atomic<bool>& cancel) {
    auto text = decode_subtitle_bytes(bytes, cancel);
    if (!text) return std::unexpected(text.error());
    return parse_subtitle_text(*text, cancel);
}

SubtitleResult<SubtitleTrack> read_subtitle_file(const std::filesystem::path& path, const std::atomic<bool>& cancel) {
    if (cancelled(cancel)) return std::unexpected(SubtitleError::canceled());
    if (path.empty()) return std::unexpected(SubtitleError::load_failed({"路径为空", "the path is empty"}));
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return std::unexpected(SubtitleError::load_failed(core::BilingualText::untranslated(error.message())));
    if (auto checked = image::check_local_file_path(absolute); !checked)
        return std::unexpected(SubtitleError::load_failed(checked.error().message()));
    if (cancelled(cancel)) return std::unexpected(SubtitleError::canceled());
    // O_CLOEXEC keeps the descriptor from passing to a program started by another thread
    // meanwhile.
    core::UniqueFd fd(::open(absolute.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::unexpected(SubtitleError::load_failed(core::BilingualText::untranslated(std::strerror(errno))));
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 8192> chunk{};
    for (;;) {
        if (cancelled(cancel)) return std::unexpected(SubtitleError::canceled());
        const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
        if (got < 0) {
            // A signal interrupted the read before any data came; trying again also looks at the
            // cancel flag.
            if (errno == EINTR) continue;
            return std::unexpected(SubtitleError::load_failed(core::BilingualText::untranslated(std::strerror(errno))));
        }
        if (got == 0) break;
        // Checked before the chunk is added, so the buffer does not grow past the limit, whatever
        // size the file was reported to have.
        if (bytes.size() + static_cast<std::size_t>(got) > kSubtitleFileLimit)
            return std::unexpected(SubtitleError::limit(kFileBytes));
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    if (cancelled(cancel)) return std::unexpected(SubtitleError::canceled());
    // Parsing works from memory, so the file need not stay open for it.
    fd.reset();
    return parse_subtitles(bytes, cancel);
}

// Picks the cues with a start no later than `t`, then drops the leading ones that had all ended by
// then; an end equal to `t` counts as ended. With cues of 0–10 s, 2–3 s and 5–6 s, 4 s gives the
// first two: the span is contiguous, so it can include a cue that ended behind a longer one.
std::span<const SubtitleCue> active_subtitle_cues(const SubtitleTrack& track, SubtitleTime t) {
    const auto started = std::ranges::upper_bound(track.cues, t, {}, &SubtitleCue::start) - track.cues.begin();
    const auto maxima_end = track.end_maxima.begin() + started;
    const auto ended = std::upper_bound(track.end_maxima.begin(), maxima_end, t) - track.end_maxima.begin();
    return std::span(track.cues).subspan(static_cast<std::size_t>(ended), static_cast<std::size_t>(started - ended));
}

bool adjust_subtitle_delay(std::int32_t& delay, std::int32_t delta) {
    // Added in 64 bits so that the sum cannot overflow before it is clamped: 599'900 plus 500
    // gives 600'000. A further step up then changes nothing and returns false.
    const std::int64_t wanted = std::clamp<std::int64_t>(static_cast<std::int64_t>(delay) + delta, -600'000, 600'000);
    const auto next = static_cast<std::int32_t>(wanted);
    const bool changed = next != delay;
    delay = next;
    return changed;
}

// Maps a playback time to a time in the track. With a delay of 1'500 ms, playback at 5'000 looks
// up 3'500, so cues appear later; a negative delay looks ahead. Before a positive delay has passed
// there is no time to look up.
std::optional<SubtitleTime> subtitle_lookup_time(std::int32_t delay, SubtitleTime t) {
    if (delay >= 0) {
        if (SubtitleTime(delay) > t) return std::nullopt;
        return t - SubtitleTime(delay);
    }
    // Widened before the sign is changed, since the smallest 32-bit value has no positive
    // counterpart in 32 bits.
    const SubtitleTime shift(-static_cast<std::int64_t>(delay));
    if (t.count() > INT64_MAX - shift.count()) return std::nullopt;
    return t + shift;
}

}  // namespace brivanta::video
