#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings/record_reader.hpp"

// The records of the browser self-test protocol: the browser window under test and the page lease
// the controller reports. All are closed: a key they do not know refuses the record.
namespace brivanta::selftest {

using settings::Json;
using settings::ReadResult;

struct CssRect {
    double left = 0, top = 0, width = 0, height = 0;
};
struct BrowserRect {
    std::int32_t left = 0, top = 0;
    std::uint32_t width = 0, height = 0;
};
struct VisualViewport {
    double width = 0, height = 0, offset_left = 0, offset_top = 0, scale = 0;
};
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
struct BrowserContentWindow {
    std::uint64_t hwnd = 0;
    std::uint32_t window_pid = 0;
    std::uint32_t window_thread = 0;
    std::string class_name;          // key "class"
    std::string creation_filetime;   // kept as text
    BrowserRect client_rect;
};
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

ReadResult<CssRect> read_css_rect(const Json& value);
ReadResult<BrowserRect> read_browser_rect(const Json& value);
ReadResult<VisualViewport> read_visual_viewport(const Json& value);
ReadResult<BrowserContentWindow> read_browser_content_window(const Json& value);
ReadResult<BrowserOwnerConfig> read_browser_owner_config(const Json& value);
// From a lease message whose `valid` is true: the envelope keys (type, protocol, seq, valid,
// reason) are removed from a copy and the rest is read as a closed lease.
ReadResult<BrowserLease> read_browser_lease_message(const Json& message);

}  // namespace brivanta::selftest
