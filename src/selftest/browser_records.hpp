#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/description.hpp"

// The records of the browser self-test protocol: the browser window under test and the page lease
// the controller reports. All are closed: a key they do not know refuses the record. They are read
// from parsed trees (`core::json::read_tree_value`).
namespace brivanta::selftest {

using Json = core::json::Tree;

struct CssRect {
    double left = 0, top = 0, width = 0, height = 0;
};
constexpr auto describe(core::json::Type<CssRect>) {
    using core::json::field;
    return core::json::record("CssRect", core::json::UnknownKeys::refuse, field("left", &CssRect::left),
                              field("top", &CssRect::top), field("width", &CssRect::width),
                              field("height", &CssRect::height));
}

struct BrowserRect {
    std::int32_t left = 0, top = 0;
    std::uint32_t width = 0, height = 0;
};
constexpr auto describe(core::json::Type<BrowserRect>) {
    using core::json::field;
    return core::json::record("BrowserRect", core::json::UnknownKeys::refuse, field("left", &BrowserRect::left),
                              field("top", &BrowserRect::top), field("width", &BrowserRect::width),
                              field("height", &BrowserRect::height));
}

struct VisualViewport {
    double width = 0, height = 0, offset_left = 0, offset_top = 0, scale = 0;
};
constexpr auto describe(core::json::Type<VisualViewport>) {
    using core::json::field;
    using V = VisualViewport;
    return core::json::record("VisualViewport", core::json::UnknownKeys::refuse, field("width", &V::width),
                              field("height", &V::height), field("offset_left", &V::offset_left),
                              field("offset_top", &V::offset_top), field("scale", &V::scale));
}

struct BrowserLease {
    std::string lease_id;
    std::string document_nonce;
    std::string target_id;
    std::uint64_t layout_epoch = 0;
    double dpr = 0;
    VisualViewport visual_viewport;
    CssRect scrollport;
    std::uint64_t observed_unix_ms = 0;
};
constexpr auto describe(core::json::Type<BrowserLease>) {
    using core::json::field;
    using L = BrowserLease;
    return core::json::record("BrowserLease", core::json::UnknownKeys::refuse, field("lease_id", &L::lease_id),
                              field("document_nonce", &L::document_nonce), field("target_id", &L::target_id),
                              field("layout_epoch", &L::layout_epoch), field("dpr", &L::dpr),
                              field("visual_viewport", &L::visual_viewport), field("scrollport", &L::scrollport),
                              field("observed_unix_ms", &L::observed_unix_ms));
}

struct BrowserContentWindow {
    std::uint64_t hwnd = 0;
    std::uint32_t window_pid = 0;
    std::uint32_t window_thread = 0;
    std::string class_name;          // key "class"
    std::string creation_filetime;   // kept as text
    BrowserRect client_rect;
};
constexpr auto describe(core::json::Type<BrowserContentWindow>) {
    using core::json::field;
    using W = BrowserContentWindow;
    return core::json::record("BrowserContentWindow", core::json::UnknownKeys::refuse, field("hwnd", &W::hwnd),
                              field("window_pid", &W::window_pid), field("window_thread", &W::window_thread),
                              field("class", &W::class_name), field("creation_filetime", &W::creation_filetime),
                              field("client_rect", &W::client_rect));
}

struct BrowserOwnerConfig {
    std::string job_name;
    std::uint32_t browser_pid = 0;
    std::string browser_creation_filetime;
    std::uint64_t hwnd = 0;
    std::string title_nonce;
    BrowserRect client_rect;
    std::uint32_t dpi = 0;
    std::string class_name;  // key "class"
    std::string expected_document_nonce;
    std::string expected_target_id;
    std::optional<BrowserContentWindow> content_window;
};
constexpr auto describe(core::json::Type<BrowserOwnerConfig>) {
    using core::json::field;
    using C = BrowserOwnerConfig;
    return core::json::record(
        "BrowserOwnerConfig", core::json::UnknownKeys::refuse, field("job_name", &C::job_name),
        field("browser_pid", &C::browser_pid), field("browser_creation_filetime", &C::browser_creation_filetime),
        field("hwnd", &C::hwnd), field("title_nonce", &C::title_nonce), field("client_rect", &C::client_rect),
        field("dpi", &C::dpi), field("class", &C::class_name),
        field("expected_document_nonce", &C::expected_document_nonce),
        field("expected_target_id", &C::expected_target_id),
        field("content_window", &C::content_window, core::json::Presence::optional));
}

// From a lease message whose `valid` is true: the envelope keys (type, protocol, seq, valid,
// reason) are removed from a copy and the rest is read as a closed lease.
core::json::ReadResult<BrowserLease> read_browser_lease_message(const Json& message);

}  // namespace brivanta::selftest
