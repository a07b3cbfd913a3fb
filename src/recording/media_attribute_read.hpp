#pragma once
// Reads of a media stream's attributes that may fail without failing the inspection: an absent
// attribute is normal, any other failure becomes one line of a bounded diagnostic list that names
// the stream.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"

struct AVDictionary;

namespace brivanta::recording {

class InspectionErrors {
public:
    static constexpr std::size_t kCapacity = 8;
    static constexpr std::size_t kTextCharacters = 511;

    // Kept cut to 511 characters with "…" and with line breaks as spaces; beyond eight texts only
    // the count of dropped ones grows.
    void push(const core::BilingualText& text);

    const std::vector<core::BilingualText>& texts() const { return texts_; }
    std::uint64_t dropped() const { return dropped_; }

private:
    std::vector<core::BilingualText> texts_;
    std::uint64_t dropped_ = 0;
};

// "Cannot inspect media stream N: <message> (0xXXXXXXXX)" for an FFmpeg error code; a stream
// without a decoder "has no native format".
core::BilingualText media_stream_error_text(int stream_index, int av_error);

// A stream's text attribute (its title, its language) from its metadata: none when absent or
// empty; none with a listed error when it is not UTF-8 or longer than 4096 UTF-16 units.
std::optional<std::string> read_stream_text_attribute(int stream_index, const AVDictionary* metadata, const char* key,
                                                      InspectionErrors& errors);

}  // namespace brivanta::recording
