#pragma once

#include <cstdint>
#include <string>

#include "pin/text_document.hpp"

namespace brivanta::pin {

// Where a pin presentation's window stood and how it sized itself; `sizing` is kept as read and
// interpreted by the caller.
struct WirePresentationWindow {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string sizing;
    friend bool operator==(const WirePresentationWindow&, const WirePresentationWindow&) = default;
};

// A text pin's presentation as a closed-pin restore record carries it: its document and window.
struct TextMetadata {
    std::uint32_t version = 0;
    WireTextDocument document;
    WirePresentationWindow window;
    friend bool operator==(const TextMetadata&, const TextMetadata&) = default;
};

constexpr auto describe(Type<WirePresentationWindow>) {
    using W = WirePresentationWindow;
    return record("WirePresentationWindow", UnknownKeys::skip, field("x", &W::x), field("y", &W::y),
                  field("width", &W::width), field("height", &W::height), field("sizing", &W::sizing));
}

constexpr auto describe(Type<TextMetadata>) {
    return record("TextMetadata", UnknownKeys::skip, field("version", &TextMetadata::version),
                  field("document", &TextMetadata::document), field("window", &TextMetadata::window));
}

}  // namespace brivanta::pin
