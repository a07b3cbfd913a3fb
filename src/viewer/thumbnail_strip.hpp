#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "image/bgra_image.hpp"
#include "image/decode/image_collection.hpp"

// The band of folder thumbnails above the viewer's status line: which entries are in view for a
// width, which thumbnails to ask the worker for (nearest first, never one already held), and the
// thumbnails as they arrive for the current request.
namespace brivanta::viewer {

inline constexpr float kStripSlotWidth = 94;
inline constexpr std::uint64_t kStripMaxSlots = 11;

struct StripWindow {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    friend bool operator==(const StripWindow&, const StripWindow&) = default;
};

// The entries in view of a folder of `count` entries around `current` at `width` logical pixels:
// floor((width − 18) / 94) slots, at least 1 and at most 11, an even count lowered by one, the
// current entry centred and the window kept inside the list.
StripWindow strip_window(std::uint64_t count, std::uint64_t current, float width);

struct StripThumbnail {
    std::uint64_t index = 0;
    bool loaded = false;                          // loaded without an image: it failed
    std::shared_ptr<const image::BgraImage> image; // present once loaded, unless it failed
};

using ThumbnailList = std::vector<std::pair<std::uint64_t, std::filesystem::path>>;

class ThumbnailStrip {
public:
    // Works out the window for this frame; when the wanted request (the window widened by one
    // entry each side, the load generation, the viewer's resident bytes) changed, keeps the
    // entries that stay, gives the current entry the shown image's own thumbnail when it has
    // none yet, and answers the entries to decode, nearest first.
    std::optional<ThumbnailList> refresh(const image::ImageCollection& folder, float width, std::uint64_t generation,
                                         std::uint64_t resident_bytes,
                                         const std::shared_ptr<const image::BgraImage>& shown_thumbnail = nullptr);
    // The strip may not ask now (a load or an operation is running): the next refresh asks again.
    void forget_request() { request_.reset(); }
    // A thumbnail of the request `revision`; one of an older request is dropped.
    void take(std::uint64_t revision, std::uint64_t index, std::shared_ptr<const image::BgraImage> image);

    const StripWindow& window() const { return window_; }
    std::uint64_t revision() const { return revision_; }
    const StripThumbnail* entry(std::uint64_t index) const;

private:
    struct Request {
        StripWindow wanted;
        std::uint64_t generation = 0;
        std::uint64_t resident_bytes = 0;
        friend bool operator==(const Request&, const Request&) = default;
    };
    StripWindow window_;
    std::optional<Request> request_;
    std::uint64_t revision_ = 0;
    std::vector<StripThumbnail> entries_;
};

}  // namespace brivanta::viewer
