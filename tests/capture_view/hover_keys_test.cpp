/*
 * Drives the hover key state through frame samples and key reports, then checks the two read-out
 * switches, colour for Shift and coordinates for P. A switch flips when its key goes from up to
 * down while hovering was already possible. Keys held across the moment hovering becomes possible
 * must be released first, so the order of samples and reports decides the outcome. The last test
 * checks the returned answer and the resampling step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_view/state/hover_keys.hpp"

namespace brivanta::capture_view {
namespace {

// One step: a frame's sample with hovering possible or not, or a new state of Shift and P.
struct Step {
    // Selects the function a step calls: `sample` passes on `allowed` alone, so `shift` and `p`
    // matter only for `keys`.
    enum Kind { sample, keys } kind;
    bool allowed = true;
    bool shift = false;
    bool p = false;
};

struct Case {
    std::string what;
    HoverKeys start;
    std::vector<Step> steps;
    bool rgb;
    bool relative;
};

TEST(HoverKeys, FreshPressesFlipTheReadOutOnce) {
    // Starts with hovering already possible, so the first press counts; the cases starting from
    // `{}` must get there through a step.
    const HoverKeys live{.hover_allowed = true};
    const Case cases[] = {
        {"a Shift press flips the colour", live, {{Step::keys, true, true, false}}, true, false},
        {"a P press flips the coordinates", live, {{Step::keys, true, false, true}}, false, true},
        {"holding Shift flips once", live, {{Step::keys, true, true, false}, {Step::keys, true, true, false}}, true, false},
        {"release and press again flips back",
         live,
         {{Step::keys, true, true, false}, {Step::keys, true, false, false}, {Step::keys, true, true, false}},
         false,
         false},
        {"P held while Shift goes down flips only the colour",
         live,
         {{Step::keys, true, false, true}, {Step::keys, true, true, true}},
         true,
         true},
        {"no flip while hovering is not possible", live, {{Step::keys, false, true, true}}, false, false},
        {"no flip on the first change after hovering became possible",
         {},
         {{Step::keys, true, true, false}},
         false,
         false},
        {"a key held as hovering becomes possible does not flip",
         {},
         {{Step::keys, false, true, false}, {Step::sample, true}, {Step::keys, true, true, false}},
         false,
         false},
        {"released and pressed again after that, it flips",
         {},
         {{Step::keys, false, true, false},
          {Step::sample, true},
          {Step::keys, true, false, false},
          {Step::keys, true, true, false}},
         true,
         false},
        {"a sample while hovering stays possible takes nothing new",
         live,
         {{Step::sample, true}, {Step::keys, true, false, true}},
         false,
         true},
    };
    for (const auto& c : cases) {
        // Works on a copy, as the steps change the state and `c` is const.
        auto keys = c.start;
        for (const auto& step : c.steps) {
            if (step.kind == Step::sample) {
                // A sample carries no key state. In the case that flips after a new press, Shift
                // is reported down while hovering is not possible, the sample then allows it, the
                // release clears the held key, and only the second press flips the colour.
                sample_hover_keys(keys, step.allowed);
            } else {
                apply_hover_keys(keys, step.allowed, step.shift, step.p);
            }
        }
        EXPECT_EQ(keys.rgb_colour, c.rgb) << c.what;
        EXPECT_EQ(keys.relative_coordinates, c.relative) << c.what;
    }
}

TEST(HoverKeys, TheAnswerSaysWhetherSomethingFlipped) {
    HoverKeys keys{.hover_allowed = true};
    EXPECT_TRUE(apply_hover_keys(keys, true, true, false));
    // The answer covers this call alone: Shift is still down, so nothing flips, although the
    // colour switched by the previous call stays switched.
    EXPECT_FALSE(apply_hover_keys(keys, true, true, false));
    EXPECT_FALSE(apply_hover_keys(keys, true, false, false));
    // Switching the magnifier takes the keys held through the switch as already counted.
    keys.p_down = true;
    resample_hover_keys(keys);
    EXPECT_FALSE(apply_hover_keys(keys, true, false, true));
    // P was marked down before the resample, so the report of P down is no new press and the
    // coordinates stay as they were.
    EXPECT_FALSE(keys.relative_coordinates);
}

}  // namespace
}  // namespace brivanta::capture_view
