#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "recording/preview_track_decoder.hpp"

namespace brivanta::recording::testing {

// A source handing out the given blocks in order, then its end.
inline BlockSource blocks(std::vector<DecodedBlock> list) {
    auto shared = std::make_shared<std::deque<DecodedBlock>>(list.begin(), list.end());
    return [shared]() -> core::Result<std::optional<DecodedBlock>> {
        if (shared->empty()) return std::optional<DecodedBlock>{};
        auto next = std::move(shared->front());
        shared->pop_front();
        return std::optional<DecodedBlock>{std::move(next)};
    };
}

inline const Superseded kNever = [] { return false; };

}  // namespace brivanta::recording::testing
