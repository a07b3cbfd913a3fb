/*
 * Looks up text tags in a stream's metadata and turns unusable values into bounded diagnostics. A
 * value is checked for valid UTF-8 first, then measured in UTF-16 units, and only then copied out.
 * Failures go to the caller's InspectionErrors, which shortens each text as it is stored, so the
 * reader itself returns just a value or nothing.
 */
#include "recording/media_attribute_read.hpp"

#include <limits>

#include <fmt/format.h>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include "core/json/utf8.hpp"
#include "core/utf8.hpp"
#include "recording/ffmpeg_library.hpp"

namespace brivanta::recording {

namespace {

constexpr std::size_t kTextAttributeUnits = 4096;

std::string shortened(const std::string& text) {
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only lead bytes count, so the cut falls between characters: 511 characters pass whole,
        // and the lead byte of the 512th ends the text.
        if (!core::is_utf8_continuation(text[i]) && characters++ == InspectionErrors::kTextCharacters)
            return out + "…";
        out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return out;
}

// UTF-16 units of well-formed UTF-8: one per character, two for those beyond the first plane
// (their four-byte lead).
std::size_t utf16_units(std::string_view text) {
    std::size_t units = 0;
    for (const char byte : text) {
        if (core::is_utf8_continuation(byte)) continue;
        // "a" followed by an emoji counts 1 + 2 = 3. The lead-byte test relies on the caller
        // having validated the UTF-8.
        units += static_cast<unsigned char>(byte) >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace

void InspectionErrors::push(const core::BilingualText& text) {
    if (texts_.size() >= kCapacity) {
        // The count stops at its maximum instead of wrapping to zero.
        if (dropped_ != std::numeric_limits<std::uint64_t>::max()) ++dropped_;
        return;
    }
    texts_.push_back({shortened(text.zh), shortened(text.en)});
}

core::BilingualText media_stream_error_text(int stream_index, int av_error) {
    char message[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(av_error, message, sizeof message);
    // The cast shows the negative code as its 32-bit pattern: -5 prints as 0xFFFFFFFB.
    const std::string code = fmt::format("0x{:08X}", static_cast<std::uint32_t>(av_error));
    if (av_error == AVERROR_DECODER_NOT_FOUND)
        return {fmt::format("媒体流 {} 没有原生格式：{}（{}）", stream_index, message, code),
                fmt::format("Media stream {} has no native format: {} ({})", stream_index, message, code)};
    return {fmt::format("无法读取媒体流 {}：{}（{}）", stream_index, message, code),
            fmt::format("Cannot inspect media stream {}: {} ({})", stream_index, message, code)};
}

std::optional<std::string> read_stream_text_attribute(int stream_index, const AVDictionary* metadata, const char* key,
                                                      InspectionErrors& errors) {
    // With flags 0 the key must match in full, but its letter case is ignored.
    const AVDictionaryEntry* entry = ffmpeg().av_dict_get(metadata, key, nullptr, 0);
    if (entry == nullptr || entry->value == nullptr) return std::nullopt;
    const std::string_view value(entry->value);
    if (!core::json::is_valid_utf8(value)) {
        errors.push(media_stream_error_text(stream_index, AVERROR_INVALIDDATA));
        return std::nullopt;
    }
    const std::size_t units = utf16_units(value);
    if (units > kTextAttributeUnits) {
        errors.push({fmt::format("媒体流 {} 的描述文字超过限制", stream_index),
                     fmt::format("Media stream {} metadata text exceeds the limit", stream_index)});
        return std::nullopt;
    }
    if (units == 0) return std::nullopt;
    return std::string(value);
}

}  // namespace brivanta::recording
