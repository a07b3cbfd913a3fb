#include <gtest/gtest.h>

#include "kestrelwire/core/matcher.hpp"

namespace kestrelwire {
namespace {

constexpr Key kLCtrl{0xA2};
constexpr Key kA{0x41};
constexpr Key kB{0x42};

using Kind = TriggerBindingError::Kind;

TriggerBinding binding(std::vector<TriggerButton> held, std::uint64_t id, TriggerInput terminal) {
    return {std::move(held), id, terminal};
}

std::optional<TriggerBindingError> validation_error(std::vector<TriggerBinding> list) {
    auto result = validate_trigger_bindings(std::move(list));
    if (auto* error = std::get_if<TriggerBindingError>(&result)) return *error;
    return std::nullopt;
}

TriggerMatcher matcher_with(std::vector<TriggerBinding> list) {
    auto made = TriggerMatcher::create(std::move(list));
    return std::get<TriggerMatcher>(std::move(made));
}

TEST(TriggerValidation, RefusesListsInTheDocumentedOrder) {
    std::vector<TriggerBinding> sixty_four;
    for (std::uint16_t i = 0; i < 64; ++i) sixty_four.push_back(binding({}, i, Key{static_cast<std::uint16_t>(i + 1)}));
    EXPECT_FALSE(validation_error(sixty_four));
    sixty_four.push_back(binding({}, 99, Key{200}));
    EXPECT_EQ(validation_error(sixty_four)->kind, Kind::too_many_bindings);

    std::vector<TriggerButton> eight, nine;
    for (std::uint16_t i = 1; i <= 9; ++i) (i <= 8 ? eight : nine).push_back(Key{i});
    nine.insert(nine.begin(), eight.begin(), eight.end());

    struct Case { const char* name; std::vector<TriggerBinding> list; std::optional<Kind> want; std::uint64_t id; };
    const Case cases[] = {
        {"eight held", {binding(eight, 1, kA)}, std::nullopt, 0},
        {"nine held", {binding(nine, 1, kA)}, Kind::too_many_held, 1},
        {"key 0 held", {binding({Key{0}}, 1, kA)}, Kind::invalid_button, 1},
        {"key 255 terminal", {binding({}, 1, Key{255})}, Kind::invalid_button, 1},
        {"wheel terminal is exempt", {binding({kLCtrl}, 1, WheelDirection::up)}, std::nullopt, 0},
        {"id check first", {binding({}, 1, kA), binding({Key{0}}, 1, kB)}, Kind::duplicate_id, 1},
        {"duplicate held", {binding({kA, kA}, 2, kB)}, Kind::duplicate_held, 2},
        {"terminal in held", {binding({kLCtrl}, 3, kLCtrl)}, Kind::terminal_in_held, 3},
        {"same chord in any order", {binding({kA, kB}, 4, Key{67}), binding({kB, kA}, 5, Key{67})}, Kind::duplicate_trigger, 4},
        {"terminal is a prefix", {binding({kLCtrl}, 6, kA), binding({kA}, 7, MouseButton::middle)}, Kind::terminal_is_prefix, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto error = validation_error(c.list);
        ASSERT_EQ(error.has_value(), c.want.has_value());
        if (error) {
            EXPECT_EQ(error->kind, *c.want);
            EXPECT_EQ(error->id, c.id);
        }
    }
    auto invalid = validation_error({binding({Key{0}}, 1, kA)});
    EXPECT_EQ(invalid->button, TriggerButton{Key{0}});
}

TEST(TriggerMatcher, CtrlAFiresAndHidesTheWholeChord) {
    auto matcher = matcher_with({binding({kLCtrl}, 7, kA)});
    auto ctrl = matcher.match(InputEvent::press(kLCtrl));
    EXPECT_TRUE(ctrl.swallow);
    EXPECT_TRUE(ctrl.fired.empty());
    auto a = matcher.match(InputEvent::press(kA));
    EXPECT_TRUE(a.swallow);
    EXPECT_EQ(a.fired, std::vector<std::uint64_t>{7});
    auto repeat = matcher.match(InputEvent::press(kA));
    EXPECT_TRUE(repeat.swallow);
    EXPECT_TRUE(repeat.fired.empty());
    EXPECT_TRUE(matcher.match(InputEvent::release(kA)).swallow);
    auto again = matcher.match(InputEvent::press(kA));
    EXPECT_EQ(again.fired, std::vector<std::uint64_t>{7});
    matcher.match(InputEvent::release(kA));
    auto release = matcher.match(InputEvent::release(kLCtrl));
    EXPECT_TRUE(release.swallow);
    EXPECT_TRUE(release.replay.empty());
}

TEST(TriggerMatcher, ABrokenPrefixIsHandedBackInOrder) {
    auto matcher = matcher_with({binding({kLCtrl}, 7, kA)});
    matcher.match(InputEvent::press(kLCtrl));
    auto released = matcher.match(InputEvent::release(kLCtrl));
    EXPECT_TRUE(released.swallow);
    EXPECT_EQ(released.replay, (std::vector{InputEvent::press(kLCtrl), InputEvent::release(kLCtrl)}));

    matcher.match(InputEvent::press(kLCtrl));
    auto b = matcher.match(InputEvent::press(kB));
    EXPECT_FALSE(b.swallow);
    EXPECT_EQ(b.replay, std::vector{InputEvent::press(kLCtrl)});
    EXPECT_EQ(matcher.held().at(kLCtrl), HeldState::passed_through);
    // No chord while something the system saw is down.
    auto a = matcher.match(InputEvent::press(kA));
    EXPECT_TRUE(a.fired.empty());
    EXPECT_FALSE(a.swallow);
}

TEST(TriggerMatcher, InputsDownBeforeCreationAndEmptyListsPassThrough) {
    auto empty = matcher_with({});
    EXPECT_FALSE(empty.match(InputEvent::press(kA)).swallow);
    EXPECT_FALSE(empty.match(InputEvent::wheel(false, 120)).swallow);
    auto matcher = matcher_with({binding({kLCtrl}, 1, kA)});
    auto unseen = matcher.match(InputEvent::release(kB));
    EXPECT_FALSE(unseen.swallow);
    EXPECT_TRUE(unseen.replay.empty());
}

TEST(TriggerMatcher, WheelNotchesAccumulateAndCapAt64PerEvent) {
    auto matcher = matcher_with({binding({kLCtrl}, 3, WheelDirection::up)});
    matcher.match(InputEvent::press(kLCtrl));
    EXPECT_TRUE(matcher.match(InputEvent::wheel(false, 40)).fired.empty());
    EXPECT_TRUE(matcher.match(InputEvent::wheel(false, 40)).fired.empty());
    EXPECT_EQ(matcher.match(InputEvent::wheel(false, 40)).fired.size(), 1u);
    EXPECT_EQ(matcher.match(InputEvent::wheel(false, 360)).fired.size(), 3u);
    EXPECT_EQ(matcher.match(InputEvent::wheel(false, 10000)).fired.size(), 64u);
    // 10,000 - 64 × 120 = 2,320 carried: the next small notch fires 19 times.
    EXPECT_EQ(matcher.match(InputEvent::wheel(false, 40)).fired.size(), 19u);
    // A wheel in another direction is not bound: it passes and the chord keeps its state.
    EXPECT_FALSE(matcher.match(InputEvent::wheel(false, -120)).swallow);
}

TEST(TriggerMatcher, DisablingDropsAPendingPrefixAndHidesItsRelease) {
    auto matcher = matcher_with({binding({kLCtrl}, 1, kA)});
    matcher.match(InputEvent::press(kLCtrl));
    matcher.set_enabled(false);
    auto release = matcher.match(InputEvent::release(kLCtrl));
    EXPECT_TRUE(release.swallow);
    EXPECT_TRUE(release.replay.empty());
}

TEST(ChordRecorder, RecordsTheLastTerminalWithItsPrefix) {
    ChordRecorder recorder;
    const InputEvent keys[] = {InputEvent::press(kLCtrl), InputEvent::press(kA), InputEvent::release(kA),
                               InputEvent::press(kB), InputEvent::release(kB)};
    for (const auto& event : keys) EXPECT_FALSE(recorder.feed(event));
    auto chord = recorder.feed(InputEvent::release(kLCtrl));
    ASSERT_TRUE(chord);
    EXPECT_EQ(*chord, binding({kLCtrl}, 0, kB));

    ChordRecorder wheel;
    wheel.feed(InputEvent::press(kLCtrl));
    auto scrolled = wheel.feed(InputEvent::wheel(false, -120));
    ASSERT_TRUE(scrolled);
    EXPECT_EQ(*scrolled, binding({kLCtrl}, 0, WheelDirection::down));
    EXPECT_FALSE(wheel.feed(InputEvent::release(kLCtrl)));
}

}  // namespace
}  // namespace kestrelwire
