#include "selftest/char_arrival.hpp"

#include <gtest/gtest.h>

namespace brivanta::selftest {
namespace {

TEST(CharArrival, WritesItsKeysInOrderAndReadsThemBack) {
    const CharArrival arrival{0x3A00007, 4242, 9'000'000'000'000, 0xD83D};
    const std::string text = core::json::write_text(arrival);
    EXPECT_EQ(text, R"({"hwnd":60817415,"thread_id":4242,"qpc":9000000000000,"utf16_unit":55357})");
    EXPECT_EQ(*core::json::read_text<CharArrival>(text, core::json::InputKind::text), arrival);
    EXPECT_FALSE(core::json::read_text<CharArrival>(R"({"hwnd":1,"thread_id":2,"qpc":3})", core::json::InputKind::text));
}

}  // namespace
}  // namespace brivanta::selftest
