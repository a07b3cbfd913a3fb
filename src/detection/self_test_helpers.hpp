#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.hpp"
#include "core/geometry.hpp"

// Small operations the self-tests and the main window call beside the detection code: the controls
// of the control-selection fixture and their password contract, the return leg of the pencil
// hairpin path, and the order of the monitor list.
namespace brivanta::detection {

// One control of the control-selection fixture, as its JSON names it.
struct FixtureControl {
    std::string id;
    std::uint64_t hwnd = 0;
    std::string class_name;
    std::int32_t pid = 0;
    std::int32_t tid = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool synthetic_text_only = false;
    std::string expected_text;
    bool password_should_not_be_returned = false;
    friend bool operator==(const FixtureControl&, const FixtureControl&) = default;
};

// One control object of the fixture. `id` is required; a key that is absent keeps its default, and
// a key of the wrong type is an error naming it.
core::Result<FixtureControl> read_fixture_control(const nlohmann::json& control);

// The flag must be set on every control whose id is "password-edit" and on no other one.
bool fixture_password_contract_holds(const std::vector<FixtureControl>& controls);

// Appends (x0 + i, y0 + 2) for i from end − 1 down to start (nothing when start ≥ end), in 32-bit
// arithmetic.
void hairpin_return_leg(std::uint32_t start, std::uint32_t end, std::int32_t x0, std::int32_t y0,
                        std::vector<core::Point<std::int32_t>>& points);

struct MonitorEntry {
    core::Rect<std::int32_t> monitor;
    core::Rect<std::int32_t> work;
    bool primary = false;
    friend bool operator==(const MonitorEntry&, const MonitorEntry&) = default;
};

// The primary monitor first, then by x, then by y; equal entries keep their enumeration order.
void sort_monitor_entries(std::vector<MonitorEntry>& entries);

}  // namespace brivanta::detection
