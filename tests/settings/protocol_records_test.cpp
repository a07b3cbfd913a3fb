/*
 * Reads parsed JSON trees into lease, rectangle, owner config and chat chunk records and checks
 * which inputs pass. A refusal is judged by its ReadErrorKind where the kind matters. The lease
 * message refuses a key it does not know, while a chat chunk skips such keys. The lease and owner
 * config tests begin with a document that reads well and then change one member, so a refusal can
 * be put down to that change.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "selftest/browser_records.hpp"
#include "translate/chat_records.hpp"

namespace brivanta {
namespace {

using core::json::ReadErrorKind;
using core::json::read_tree_value;
using Json = core::json::Tree;

// A complete message that reads without error. The type, protocol, seq, valid and reason members
// are the envelope; they must not count as unknown fields.
const char* kLease = R"({"type": "lease", "protocol": 1, "seq": 4, "valid": true, "reason": null,
    "lease_id": "l", "document_nonce": "d", "target_id": "t", "layout_epoch": 3, "dpr": 2,
    "visual_viewport": {"width": 1, "height": 2, "offset_left": 0, "offset_top": 0, "scale": 1},
    "scrollport": {"left": 0, "top": 0, "width": 10.5, "height": 20}, "observed_unix_ms": 1700000000000})";

TEST(BrowserRecords, LeaseMessagesAreReadWithoutTheirEnvelope) {
    auto lease = selftest::read_browser_lease_message(Json::parse(kLease));
    ASSERT_TRUE(lease) << lease.error().message;
    EXPECT_EQ(lease->dpr, 2.0);
    EXPECT_EQ(lease->scrollport.width, 10.5);

    struct Case { const char* name; const char* key; Json value; ReadErrorKind want; };
    const Case cases[] = {
        {"unknown key", "layout_width", 5, ReadErrorKind::unknown_field},
        {"negative epoch", "layout_epoch", -1, ReadErrorKind::invalid_value},
        {"fractional time", "observed_unix_ms", 1.5, ReadErrorKind::invalid_type},
    };
    // The message is parsed again for each case, so a fault set by one case cannot leak into the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json message = Json::parse(kLease);
        // Assigning through a key adds it when absent and replaces it otherwise: "layout_width"
        // becomes an extra key, while "layout_epoch" changes from 3 to -1.
        message[c.key] = c.value;
        auto refused = selftest::read_browser_lease_message(message);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind(), c.want);
        if (c.want == ReadErrorKind::unknown_field) {
            EXPECT_NE(refused.error().message.find(c.key), std::string::npos);
        }
    }
}

TEST(BrowserRecords, OwnerConfigAndRects) {
    // A position may be negative, since a rectangle can start left of the origin, but a width may
    // not.
    EXPECT_TRUE(read_tree_value<selftest::BrowserRect>(Json::parse(R"({"left": -5, "top": 0, "width": 1, "height": 1})")));
    EXPECT_FALSE(read_tree_value<selftest::BrowserRect>(Json::parse(R"({"left": 0, "top": 0, "width": -1, "height": 1})")));
    Json config = Json::parse(R"({"job_name": "j", "browser_pid": 1, "browser_creation_filetime": "9", "hwnd": 5,
        "title_nonce": "n", "client_rect": {"left": 0, "top": 0, "width": 1, "height": 1}, "dpi": 96, "class": "c",
        "expected_document_nonce": "d", "expected_target_id": "t"})");
    auto without = read_tree_value<selftest::BrowserOwnerConfig>(config);
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->content_window);
    // An absent content_window and a null one are both accepted.
    config["content_window"] = nullptr;
    EXPECT_TRUE(read_tree_value<selftest::BrowserOwnerConfig>(config));
    config["content_window"] = Json::parse(R"({"hwnd": 1, "window_pid": 1, "window_thread": 1, "class": "c", "creation_filetime": "1"})");
    // Once content_window is an object, its own required fields count, so the whole config is
    // refused although the window is optional.
    auto missing = read_tree_value<selftest::BrowserOwnerConfig>(config);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), ReadErrorKind::missing_field);
}

// An absent "choices" passes but a null one does not, whereas "delta" may be null. Content that is
// a number or an array is refused, not converted.
TEST(ChatRecords, ChunksSkipUnknownKeysAndCheckContent) {
    struct Case { const char* name; const char* json; bool ok; };
    const Case cases[] = {
        {"no choices", R"({"id": "x"})", true},
        {"choices null", R"({"choices": null})", false},
        {"role only", R"({"choices": [{"delta": {"role": "assistant"}, "logprobs": null}]})", true},
        {"delta null with reason", R"({"choices": [{"delta": null, "finish_reason": "stop"}]})", true},
        {"numeric content", R"({"choices": [{"delta": {"content": 5}}]})", false},
        {"array content", R"({"choices": [{"delta": {"content": []}}]})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_tree_value<translate::Chunk>(Json::parse(c.json)).has_value(), c.ok);
    }
    // Same input as the "delta null with reason" case, read again to look at the values: the null
    // delta becomes an empty optional and the finish reason is still kept.
    auto chunk = read_tree_value<translate::Chunk>(Json::parse(R"({"choices": [{"delta": null, "finish_reason": "stop"}]})"));
    EXPECT_FALSE(chunk->choices[0].delta);
    EXPECT_EQ(chunk->choices[0].finish_reason, "stop");
}

}  // namespace
}  // namespace brivanta
