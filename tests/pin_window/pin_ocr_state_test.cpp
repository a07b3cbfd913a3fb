// What a pin keeps of its recognition: the content signature, the task record that tells a
// current completion from a stale or foreign one, and the resets.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "pin_window/state/pin_ocr_state.hpp"

namespace brivanta::pin_window {
namespace {

// Two images, told apart by address as the signature tells them.
int image_a = 0;
int image_b = 0;

// Fills in just the image address and the annotations flag and leaves every other field at its
// default, so two calls with the same address give signatures that compare equal. The tests rely
// on this to stand for unchanged content.
PinOcrSignature signature_of(const void* image) {
    PinOcrSignature s;
    s.image = image;
    s.annotations_visible = 1;
    return s;
}

TEST(PinOcrState, SignaturesCompareFieldByField) {
    const PinOcrSignature base = signature_of(&image_a);
    struct Case {
        std::string what;
        PinOcrSignature other;
        bool same;
    };
    std::vector<Case> cases;
    cases.push_back({"itself", base, true});
    auto other_image = base;
    other_image.image = &image_b;
    cases.push_back({"another image", other_image, false});
    // Session and revision change together here, so this case shows that the pair matters, not
    // which of the two made the difference.
    auto revised = base;
    revised.session = true;
    revised.revision = 3;
    cases.push_back({"a session with a revision", revised, false});
    auto hidden = base;
    hidden.annotations_visible = 0;
    cases.push_back({"annotations hidden", hidden, false});
    auto with_id = base;
    with_id.entity_id = 4;
    cases.push_back({"an id where there was none", with_id, false});
    auto cropped = base;
    cropped.crop = true;
    cases.push_back({"a crop where there was none", cropped, false});
    for (const auto& c : cases) EXPECT_EQ(same_pin_ocr_signature(base, c.other), c.same) << c.what;

    // Ids: same id, other generation differs; crops compare their rectangles only when both have one.
    auto a = base;
    a.entity_id = 4;
    a.entity_generation = 1;
    auto b = a;
    b.entity_generation = 2;
    EXPECT_FALSE(same_pin_ocr_signature(a, b));
    a.crop = b.crop = true;
    // The generations are made equal again so that the crop width is the only difference left
    // between the two signatures.
    b.entity_generation = 1;
    b.crop_width = 10;
    EXPECT_FALSE(same_pin_ocr_signature(a, b));
    b.crop_width = 0;
    EXPECT_TRUE(same_pin_ocr_signature(a, b));
}

TEST(PinOcrState, ResetCancelsTheJobClearsEverythingAndAdvancesTheGeneration) {
    PinOcrState state;
    state.panels().choose_mark_colour(0x30B884);
    const PinOcrTask& task = state.register_task(signature_of(&image_a));
    // Copied out before the reset, which drops the task record. The copy still reports the
    // cancellation, so a job holding its own copy learns of it too.
    const core::CancelToken token = task.token;
    state.text().set_on(true);
    state.text().set_range(ocr::TextLayerRange{0, 3});
    state.reset();
    EXPECT_TRUE(token.is_cancelled());
    EXPECT_FALSE(state.job().task());
    EXPECT_FALSE(state.text().on());
    EXPECT_FALSE(state.text().range());
    EXPECT_EQ(state.generation(), 1u);
    // The chosen mark colour is the exception to the clearing: it outlives the reset.
    EXPECT_EQ(state.panels().mark_colour(), 0x30B884u);

    // At the largest value the generation stays put instead of wrapping to 0, where it could match
    // the number kept by a much older task.
    PinOcrState last(std::numeric_limits<std::uint64_t>::max());
    last.reset();
    EXPECT_EQ(last.generation(), std::numeric_limits<std::uint64_t>::max());
}

TEST(PinOcrState, ASecondRegistrationCancelsTheFirstJob) {
    PinOcrState state;
    const core::CancelToken first = state.register_task(signature_of(&image_a)).token;
    // Holding this pointer keeps the first job alive, so the second cannot be created at the same
    // address and the comparison by address stays meaningful.
    const auto first_job = state.job().task()->job;
    // The signature is the same as before, yet the running job is still replaced: registering
    // never reuses a job for equal content.
    state.register_task(signature_of(&image_a));
    EXPECT_TRUE(first.is_cancelled());
    EXPECT_NE(state.job().task()->job, first_job);
    // The first job's completion is foreign now.
    EXPECT_EQ(state.take_task(signature_of(&image_a), first_job.get(), 0), PinTaskVerdict::foreign);
}

TEST(PinOcrState, CompletionsAreCurrentStaleOrForeign) {
    struct Case {
        std::string what;
        const void* content_now;
        bool bump_generation;
        bool other_job;
        PinTaskVerdict verdict;
    };
    const std::vector<Case> cases{
        {"unchanged", &image_a, false, false, PinTaskVerdict::current},
        {"the image changed", &image_b, false, false, PinTaskVerdict::stale},
        {"state reset since", &image_a, true, false, PinTaskVerdict::stale},
        {"another job's completion", &image_a, false, true, PinTaskVerdict::foreign},
    };
    for (const auto& c : cases) {
        PinOcrState state;
        const PinOcrTask& task = state.register_task(signature_of(&image_a));
        // Job and generation are copied first because take_task may remove the record they come
        // from.
        const auto job = task.job;
        const std::uint64_t generation = task.generation;
        // Advances the number without dropping the record, unlike a full reset. With the record
        // gone the verdict would be foreign, as for the empty state below, and not stale.
        if (c.bump_generation) state.advance_generation();
        // Serves only as an address that no job has.
        const int stranger = 0;
        const void* finished = c.other_job ? static_cast<const void*>(&stranger) : job.get();
        EXPECT_EQ(state.take_task(signature_of(c.content_now), finished, generation), c.verdict) << c.what;
        // A foreign completion leaves the running job's record alone; the others take it out.
        EXPECT_EQ(state.job().task().has_value(), c.verdict == PinTaskVerdict::foreign) << c.what;
    }
    PinOcrState empty;
    // A null job must not match the absence of a task.
    EXPECT_EQ(empty.take_task(signature_of(&image_a), nullptr, 0), PinTaskVerdict::foreign);
}

TEST(PinOcrState, TheChangeCheckDropsJobsAndResultsOfOtherContent) {
    PinOcrState running;
    running.register_task(signature_of(&image_a));
    EXPECT_FALSE(running.check_content_unchanged(signature_of(&image_a)));
    EXPECT_TRUE(running.job().task());
    // True reports that a running job was dropped because the content changed; with unchanged
    // content the call above returns false and keeps the job.
    EXPECT_TRUE(running.check_content_unchanged(signature_of(&image_b)));
    EXPECT_FALSE(running.job().task());

    PinOcrState installed;
    installed.result().install(PinOcrResult{std::make_shared<const ocr::OcrResult>(), PinOcrSource::local_text,
                                            signature_of(&image_a), nullptr});
    // Switched on so that the last check can show it going off together with the dropped result.
    installed.text().set_on(true);
    EXPECT_TRUE(installed.current_result(signature_of(&image_a)));
    EXPECT_FALSE(installed.current_result(signature_of(&image_b)));
    // A result of other content goes without a notice.
    EXPECT_FALSE(installed.check_content_unchanged(signature_of(&image_b)));
    EXPECT_FALSE(installed.result().installed());
    EXPECT_FALSE(installed.text().on());
}

TEST(PinOcrState, TheSelectedTextIsTheRangeOfTheLayer) {
    PinOcrState state;
    auto layer = std::make_shared<ocr::OcrTextLayer>();
    layer->text = "héllo";
    // Byte offsets where characters start, plus the end of the text. In UTF-8 the é takes bytes 1
    // and 2, so 2 is missing and the six-byte text ends at 6.
    layer->boundaries = {0, 1, 3, 4, 5, 6};
    state.result().install(PinOcrResult{std::make_shared<const ocr::OcrResult>(), PinOcrSource::local_text,
                                   signature_of(&image_a), layer});
    // The end is exclusive: bytes 1 to 3 are the two of é and the first l. The range is kept while
    // selection is off and takes effect once it is switched on.
    state.text().set_range(ocr::TextLayerRange{1, 4});
    EXPECT_FALSE(state.selected_text()) << "text selection is off";
    state.text().set_on(true);
    EXPECT_TRUE(state.has_text_selection());
    EXPECT_EQ(state.selected_text(), "él");
    // Offset 2 is the second byte of é and not in the boundaries, so there is no text at all
    // rather than a broken character.
    state.text().set_range(ocr::TextLayerRange{2, 4});
    EXPECT_FALSE(state.selected_text()) << "inside a character";
}

}  // namespace
}  // namespace brivanta::pin_window
