#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/error.hpp"

namespace brivanta::platform {

// One graphics adapter. `description` holds the name bytes as the system stores them (not
// necessarily valid text), nothing when they cannot be read.
struct GraphicsAdapter {
    std::optional<std::string> description;
};

// The machine's graphics adapters in enumeration order, fixed when the factory is made: the DXGI
// factory of the design.
class GraphicsAdapterFactory {
public:
    virtual ~GraphicsAdapterFactory() = default;
    // The adapter at `index`; nothing past the last one; an error when it can no longer be got
    // (the device went away after the factory was made).
    virtual core::Result<std::optional<GraphicsAdapter>>
    enum_adapter(std::uint32_t index) const = 0;
};

// The kernel's display devices: the DRM cards under `drm_class_dir` ("card0", "card1", … but not
// their connectors), ordered by card number. A card's description is its driver's name followed
// by its PCI vendor and device ids when it has them ("amdgpu (1002:73BF)"); X11 offers no adapter
// names of its own, and product names would need a PCI id database that is not installed.
std::unique_ptr<GraphicsAdapterFactory>
create_graphics_adapter_factory(const std::filesystem::path& drm_class_dir = "/sys/class/drm");

// The description of the adapter at `index`, which grows by one on every call; nothing when the
// factory has no adapter there or cannot get it (both end the listing). Bytes that are not UTF-8
// read as U+FFFD, NULs are trimmed from both ends, and an unreadable description is empty.
std::optional<std::string> next_adapter_description(const GraphicsAdapterFactory& factory,
                                                    std::uint32_t& index);

} // namespace brivanta::platform
