#include "selftest/customization_smoke.hpp"

#include <gtest/gtest.h>

namespace brivanta::selftest {
namespace {

TEST(CustomizationSmoke, RunsOnlyWithItsOwnFolderAndTheNoticesOff) {
    const std::int32_t pid = 812;
    const auto isolated = customization_environment({}, pid);
    EXPECT_EQ(isolated.data_dir, "target/qa/customization/settings-812");
    const struct {
        const char* name;
        std::optional<std::string> notify;
        std::optional<std::filesystem::path> data_dir;
        bool holds;
    } cases[] = {
        {"as set up", "1", "target/qa/customization/settings-812", true},
        {"a dot component", "1", "target/qa/customization/./settings-812", false},
        {"another process's folder", "1", "target/qa/customization/settings-813", false},
        {"no folder", "1", std::nullopt, false},
        {"notices on", std::nullopt, "target/qa/customization/settings-812", false},
        {"a switch that is not exactly 1", "true", "target/qa/customization/settings-812", false},
        {"a switch with a blank", "1 ", "target/qa/customization/settings-812", false},
    };
    for (const auto& c : cases) {
        core::Environment environment;
        environment.no_resident_notify = c.notify;
        EXPECT_EQ(customization_isolated(environment, c.data_dir, pid), c.holds) << c.name;
    }
}

TEST(CustomizationSmoke, TheCaptureHotkeyRegistersWithTheSystemsModifierBits) {
    using Registration = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    const struct {
        const char* name;
        std::uint8_t mode;
        settings::Hotkey custom;
        Registration expected;
    } cases[] = {
        // The binding's Ctrl (1) and Alt (2) trade places in the registration's mask.
        {"ctrl+shift", 3, {settings::kCtrl | settings::kShift, 0x4B}, std::pair{0x4006u, 0x4Bu}},
        {"alt+win", 3, {settings::kAlt | settings::kWin, 0x2C}, std::pair{0x4009u, 0x2Cu}},
        {"printscreen alone", 3, {0, 0x2C}, std::pair{0x4000u, 0x2Cu}},
        {"the Ctrl+Alt+A preset", 1, {0, 0}, std::pair{0x4003u, 0x41u}},
        {"disabled", 4, {settings::kCtrl, 0x31}, std::nullopt},
    };
    for (const auto& c : cases) {
        settings::Settings record;
        record.capture_mode = c.mode;
        record.capture_custom_hotkey = c.custom;
        EXPECT_EQ(capture_hotkey_registration(record), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace brivanta::selftest
