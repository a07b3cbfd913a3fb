/*
 * Checks the texts collected while media streams are inspected: how error messages are shortened,
 * counted and worded, and which metadata texts are accepted. read_stream_text_attribute returns a
 * usable text or nothing, and it reports a text it had to refuse through the InspectionErrors
 * passed in.
 */
#include "recording/media_attribute_read.hpp"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace brivanta::recording {
namespace {

std::string repeated(std::string_view piece, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(InspectionErrors, KeepsEightShortenedTextsAndCountsTheRest) {
    struct Case {
        std::string text;
        std::string kept;
    };
    const std::string exact = repeated("é", 511);
    // A long text is cut to 511 characters plus the ellipsis, while one of exactly 511 stays
    // whole. Each line break character becomes one space, so "\r\n" leaves two.
    const Case cases[] = {
        {repeated("日", 600), repeated("日", 511) + "…"},  // characters, not bytes
        {exact, exact},
        {"first line\nsecond\r\nthird", "first line second  third"},
    };
    for (const Case& c : cases) {
        InspectionErrors errors;
        errors.push({c.text, "en " + c.text});
        ASSERT_EQ(errors.texts().size(), 1u);
        EXPECT_EQ(errors.texts()[0].zh, c.kept);
        // The prefix "en " shifts the point where the English text is cut, so only its first five
        // bytes are compared.
        EXPECT_EQ(errors.texts()[0].en.substr(0, 5), ("en " + c.kept).substr(0, 5));
    }
    InspectionErrors errors;
    for (int i = 0; i < 10; ++i) errors.push(core::BilingualText::untranslated(std::to_string(i)));
    ASSERT_EQ(errors.texts().size(), InspectionErrors::kCapacity);
    // Ten are pushed and the first eight stay, 0 to 7. The last two are only counted.
    EXPECT_EQ(errors.texts().back().en, "7");
    EXPECT_EQ(errors.dropped(), 2u);
}

TEST(MediaStreamErrorText, NamesTheStreamTheMessageAndTheCode) {
    char message[AV_ERROR_MAX_STRING_SIZE] = {};
    // The wording is asked of FFmpeg itself, so the test does not depend on the text of one
    // version.
    av_strerror(AVERROR_INVALIDDATA, message, sizeof message);
    const core::BilingualText plain = media_stream_error_text(3, AVERROR_INVALIDDATA);
    // AVERROR_INVALIDDATA is -'INDA' as four bytes: 0xBEBBB1B7 in two's complement.
    EXPECT_EQ(plain.en, std::string("Cannot inspect media stream 3: ") + message + " (0xBEBBB1B7)");
    EXPECT_EQ(plain.zh, std::string("无法读取媒体流 3：") + message + "（0xBEBBB1B7）");
    // A missing decoder gets a sentence of its own instead of the general one.
    const core::BilingualText no_format = media_stream_error_text(1, AVERROR_DECODER_NOT_FOUND);
    EXPECT_TRUE(no_format.en.starts_with("Media stream 1 has no native format: ")) << no_format.en;
    EXPECT_TRUE(no_format.zh.starts_with("媒体流 1 没有原生格式：")) << no_format.zh;
}

TEST(ReadStreamTextAttribute, ReturnsTextsWithinTheLimitAndListsTheRest) {
    struct Case {
        const char* what;
        std::optional<std::string> value;  // none: the key is absent
        std::optional<std::string> read;
        std::size_t errors;
    };
    const std::string limit = repeated("a", 4094) + "😀";  // 4096 UTF-16 units, 4095 characters
    // An empty title reads like a missing one and is no error. A text that is too long or not
    // valid UTF-8 is withheld whole, not cut, and adds one error.
    const Case cases[] = {
        {"absent", std::nullopt, std::nullopt, 0},
        {"empty", "", std::nullopt, 0},
        {"plain", "Commentary", "Commentary", 0},
        {"at the limit", limit, limit, 0},
        {"one unit over", limit + "b", std::nullopt, 1},
        {"not UTF-8", "caf\xE9", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        // A null pointer is FFmpeg's empty dictionary, so the absent case passes it as it is.
        // av_dict_set allocates on the first entry, and av_dict_free releases it at the end of the
        // round.
        AVDictionary* metadata = nullptr;
        if (c.value) {
            ASSERT_GE(av_dict_set(&metadata, "title", c.value->c_str(), 0), 0);
        }
        InspectionErrors errors;
        EXPECT_EQ(read_stream_text_attribute(2, metadata, "title", errors), c.read) << c.what;
        EXPECT_EQ(errors.texts().size(), c.errors) << c.what;
        if (std::string_view(c.what) == "one unit over") {
            EXPECT_EQ(errors.texts().at(0).en, "Media stream 2 metadata text exceeds the limit");
        }
        av_dict_free(&metadata);
    }
}

}  // namespace
}  // namespace brivanta::recording
