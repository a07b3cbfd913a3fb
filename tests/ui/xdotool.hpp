#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.hpp"

namespace brivanta::ui::testing {

// Real device input through XTest: runs xdotool with the arguments and expects it to succeed.
inline void xdotool(std::vector<std::string> arguments) {
    auto process = platform::Process::spawn({"/usr/bin/xdotool", std::move(arguments), {}});
    ASSERT_TRUE(process) << process.error().message().en;
    auto code = process->wait(10'000);
    ASSERT_TRUE(code && code->has_value());
    EXPECT_EQ(**code, 0);
}

} // namespace brivanta::ui::testing
