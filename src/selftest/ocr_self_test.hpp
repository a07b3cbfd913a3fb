#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/recognition.hpp"

namespace brivanta::selftest {

// Draws known texts, recognises them and checks text, geometry and upside-down handling; returns
// the one JSON report line, or the first failure. The environment is the local engine's.
core::Result<std::string> run_ocr_self_test(ocr::OcrProvider provider, const core::Environment& environment);

struct FixtureRect {
    std::uint32_t width;
    std::uint32_t height;
};

core::Result<void> check_ocr_fixture_result(std::string_view label, const ocr::OcrResult& result,
                                            FixtureRect fixture,
                                            const std::vector<std::string>& expected_lines,
                                            const std::vector<std::string>& required_texts);

core::Result<void> check_180_word_positions(const ocr::OcrResult& upright, const ocr::OcrResult& turned,
                                            FixtureRect fixture, float offset_y,
                                            const std::vector<std::string>& words);

} // namespace brivanta::selftest
