#include "platform/graphics_adapters.hpp"
#include "core/display_text.hpp"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_io/bounded_read.hpp"

namespace brivanta::platform {
namespace {

// A uevent file holds a handful of KEY=value lines.
constexpr std::uint64_t kUeventBudgetBytes = 64 * 1024;

// The card number of a "card<N>" entry; nothing for connectors ("card0-HDMI-A-1"), render nodes
// and anything else.
std::optional<std::uint32_t> card_number(std::string_view name) {
    constexpr std::string_view kPrefix = "card";
    if (!name.starts_with(kPrefix) || name.size() == kPrefix.size()) return std::nullopt;
    std::uint32_t number = 0;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data() + kPrefix.size(), end, number);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return number;
}

// "DRIVER (PCI_ID)" from a device's uevent lines; the card's own name when no driver is bound.
std::optional<std::string> read_description(const std::filesystem::path& card) {
    const auto bytes =
        core::read_file_bounded(card / "device" / "uevent", {.budget_bytes = kUeventBudgetBytes});
    if (!bytes) return std::nullopt;
    std::istringstream uevent(std::string(bytes->begin(), bytes->end()));
    std::string driver, pci_id, line;
    while (std::getline(uevent, line)) {
        if (line.starts_with("DRIVER="))
            driver = line.substr(7);
        else if (line.starts_with("PCI_ID="))
            pci_id = line.substr(7);
    }
    std::string description = driver.empty() ? card.filename().string() : driver;
    if (!pci_id.empty()) description += " (" + pci_id + ")";
    return description;
}

class DrmAdapterFactory final : public GraphicsAdapterFactory {
public:
    explicit DrmAdapterFactory(std::vector<std::filesystem::path> cards)
        : cards_(std::move(cards)) {}

    core::Result<std::optional<GraphicsAdapter>> enum_adapter(std::uint32_t index) const override {
        if (index >= cards_.size()) return std::optional<GraphicsAdapter>{};
        const auto& card = cards_[index];
        std::error_code error;
        if (!std::filesystem::exists(card, error))
            return core::Error::not_found({"显卡设备已移除：" + card.filename().string(),
                                           "Graphics device removed: " + card.filename().string()});
        return std::optional<GraphicsAdapter>{GraphicsAdapter{read_description(card)}};
    }

private:
    std::vector<std::filesystem::path> cards_;
};

} // namespace

std::unique_ptr<GraphicsAdapterFactory>
create_graphics_adapter_factory(const std::filesystem::path& drm_class_dir) {
    std::vector<std::pair<std::uint32_t, std::filesystem::path>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(drm_class_dir, error)) {
        if (const auto number = card_number(entry.path().filename().string()))
            found.emplace_back(*number, entry.path());
    }
    std::ranges::sort(found);
    std::vector<std::filesystem::path> cards;
    cards.reserve(found.size());
    for (auto& [number, path] : found)
        cards.push_back(std::move(path));
    return std::make_unique<DrmAdapterFactory>(std::move(cards));
}


std::optional<std::string> next_adapter_description(const GraphicsAdapterFactory& factory,
                                                    std::uint32_t& index) {
    const auto adapter = factory.enum_adapter(index);
    ++index;
    if (!adapter || !*adapter) return std::nullopt;
    if (!(*adapter)->description) return std::string{};
    std::string text = core::display_text(*(*adapter)->description);
    const auto first = text.find_first_not_of('\0');
    if (first == std::string::npos) return std::string{};
    return text.substr(first, text.find_last_not_of('\0') - first + 1);
}

} // namespace brivanta::platform
