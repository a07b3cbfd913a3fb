#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/bilingual_text.hpp"
#include "image/bgra_image.hpp"
#include "image/colour/color_record.hpp"
#include "image/colour/color_transform.hpp"

namespace brivanta::image::testing {

// What the animation readers' tests expect of one delivered frame against the canvas the same
// animation composites without a profile: the state and the start of the English note (null:
// none); converted frames equal the still image's conversion with `profile` and differ from the
// canvas, other frames equal it.
inline void expect_colour_managed_frame(const BgraImage& image, const std::shared_ptr<const ColorRecord>& record,
                                        const std::optional<core::BilingualText>& note, ColorState state,
                                        const char* note_start, const BgraImage& canvas,
                                        const std::vector<std::uint8_t>& profile) {
    ASSERT_TRUE(record);
    EXPECT_EQ(record->state, state);
    EXPECT_EQ(note.has_value(), note_start != nullptr);
    if (note_start != nullptr && note) {
        EXPECT_EQ(note->en.rfind(note_start, 0), 0u) << note->en;
    }
    if (state != ColorState::ConvertedWithIcc) {
        EXPECT_EQ(image.pixels, canvas.pixels);
        return;
    }
    const auto converted = convert_bgra_to_srgb(canvas, profile, {});
    ASSERT_TRUE(converted);
    EXPECT_EQ(image.pixels, converted->pixels);
    EXPECT_NE(image.pixels, canvas.pixels);
}

} // namespace brivanta::image::testing
