#pragma once
// One thumbnail is decoded at a time in the whole program, whatever it shows (a history shot, a
// pin, a recording): decoders are memory-hungry, and the lists that ask for thumbnails ask for
// many at once.
#include <functional>
#include <mutex>
#include <optional>

namespace brivanta::image {

// Waits for the slot, asking `cancelled` every 10 ms; none once it answered true.
std::optional<std::unique_lock<std::mutex>> take_thumbnail_decode_slot(const std::function<bool()>& cancelled);

}  // namespace brivanta::image
