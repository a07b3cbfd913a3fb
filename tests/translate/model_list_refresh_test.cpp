/*
 * Drives the refresh logic of the model list by hand, with no network: schedule() either returns a
 * request to send or nothing, and apply() hands back its outcome under the request's generation
 * number. The number decides whether a late answer still counts, and status() shows what the
 * editor would display: idle, loading, a list or a failure.
 */
#include <gtest/gtest.h>

#include "translate/model_list_refresh.hpp"

namespace brivanta::translate {
namespace {

using Trigger = ModelListTrigger;

TEST(ModelListRefresh, TypingSendsNothingUntilTheFieldIsLeft) {
    ModelListRefresh refresh;
    // Each keystroke of "https://a.example/v1" only makes earlier requests stale.
    const auto opened = refresh.schedule(Trigger::editor_opened, "", "https://a.example/v", "key");
    ASSERT_TRUE(opened.has_value());
    for (const char* typed : {"https://a.example/v1", "https://b", "https://b.example/v1"})
        EXPECT_FALSE(refresh.schedule(Trigger::field_edited, "", typed, "key").has_value());
    // The edits sent nothing, yet each moved the generation on, so the answer to the first request
    // is refused.
    EXPECT_FALSE(refresh.apply(opened->generation, std::vector<std::string>{"stale"}));
    const auto left = refresh.schedule(Trigger::field_left, "", " https://b.example/v1 ", " key ");
    ASSERT_TRUE(left.has_value());
    // Both address and key are trimmed before they go into the request.
    EXPECT_EQ(left->source.endpoint, "https://b.example/v1");
    EXPECT_EQ(left->source.api_key, "key");
    EXPECT_TRUE(std::holds_alternative<ModelListLoading>(refresh.status()));
    EXPECT_TRUE(refresh.apply(left->generation, std::vector<std::string>{"m"}));
    EXPECT_EQ(std::get<std::vector<std::string>>(refresh.status()), std::vector<std::string>{"m"});
}

TEST(ModelListRefresh, AnAddressThatFailsItsCheckIsNeverAsked) {
    ModelListRefresh refresh;
    // One address for each reason to refuse: empty, no scheme, a user and password, a query. Even
    // an explicit refresh yields no request, and the status stays idle rather than failed.
    for (const char* address : {"", "example.org/v1", "https://user:pw@example.org/v1", "https://example.org/v1?k=1"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(refresh.schedule(Trigger::refresh, "custom-1", address, "key").has_value());
        EXPECT_TRUE(std::holds_alternative<ModelListIdle>(refresh.status()));
    }
    EXPECT_EQ(model_list_source("", "nope", "").error().message().en, "Enter the base URL to load models.");
    // A built-in service asks its own address, whatever the input holds.
    EXPECT_EQ(model_list_source("deepseek", "", "k").value().endpoint, "https://api.deepseek.com/v1");
}

TEST(ModelListRefresh, ClosingTheEditorDropsALateResult) {
    ModelListRefresh refresh;
    const auto request = refresh.schedule(Trigger::key_cleared, "", "http://127.0.0.1:8080/v1", "");
    ASSERT_TRUE(request.has_value());
    refresh.close();
    // Closing alone makes the request stale; no newer one has to be scheduled.
    EXPECT_FALSE(refresh.apply(request->generation, std::vector<std::string>{"late"}));
    EXPECT_TRUE(std::holds_alternative<ModelListIdle>(refresh.status()));
    const auto again = refresh.schedule(Trigger::editor_opened, "", "http://127.0.0.1:8080/v1", "");
    // A failure is still accepted: the return value says whether the answer was current, not
    // whether it succeeded. The error's message then becomes the status.
    EXPECT_TRUE(refresh.apply(again->generation, std::unexpected(core::Error::bad_input({"坏", "bad"}))));
    EXPECT_EQ(std::get<ModelListFailed>(refresh.status()).message.en, "bad");
}

}  // namespace
}  // namespace brivanta::translate
