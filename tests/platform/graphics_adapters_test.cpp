/*
 * Checks the stepwise reading of graphics adapter descriptions, first over a scripted factory and
 * then over a made-up sysfs tree. Each call to next_adapter_description takes the adapter at the
 * caller's index and moves that index on. An empty string means an adapter without a description,
 * while nullopt means that no adapter could be read at that place.
 */
#include <gtest/gtest.h>

#include <fstream>
#include "platform/graphics_adapters.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::platform {
namespace {

// A scripted factory that keeps two outcomes apart: an index past the end succeeds with no
// adapter, whereas an entry marked as failing returns an error.
class ListedAdapters final : public GraphicsAdapterFactory {
public:
    struct Entry {
        bool fails = false;
        std::optional<std::string> description;
    };
    explicit ListedAdapters(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    core::Result<std::optional<GraphicsAdapter>>
    enum_adapter(std::uint32_t index) const override {
        if (index >= entries_.size()) return std::optional<GraphicsAdapter>{};
        if (entries_[index].fails) return core::Error::not_found({"无", "gone"});
        return std::optional<GraphicsAdapter>{
            GraphicsAdapter{entries_[index].description}};
    }

private:
    std::vector<Entry> entries_;
};

std::vector<std::optional<std::string>>
read_descriptions(const GraphicsAdapterFactory& factory, std::uint32_t calls,
                  std::uint32_t& index) {
    std::vector<std::optional<std::string>> out;
    // Makes a fixed number of calls instead of stopping at the first nullopt, so that what follows
    // a failure or the end is seen too.
    for (std::uint32_t i = 0; i < calls; ++i)
        out.push_back(next_adapter_description(factory, index));
    return out;
}

TEST(NextAdapterDescription, DecodesTrimsAndEndsTheListing) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL characters, at which a plain literal would end. NULs at both ends
    // are trimmed, and the lone byte C3 is not valid UTF-8, so it becomes U+FFFD, the bytes EF BF
    // BD.
    const ListedAdapters adapters({
        {false, "\0\0Basic Render\0\0"s},
        {false, std::nullopt},
        {false, "GPU \xC3"s},
        {true, "never seen"s},
        {false, "\0\0"s},
    });
    std::uint32_t index = 0;
    const auto got = read_descriptions(adapters, 7, index);
    const std::vector<std::optional<std::string>> want = {
        "Basic Render", "", "GPU \xEF\xBF\xBD", std::nullopt, "", std::nullopt, std::nullopt,
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(index, 7U); // every call moves on, the failed and the missing ones included
}

TEST(NextAdapterDescription, ListsTheDrmCardsInCardOrder) {
    brivanta::testing::TempDataDir sysfs;
    const auto make_card = [&](const std::string& name, std::optional<std::string> uevent) {
        std::filesystem::create_directories(sysfs.path() / name / "device");
        if (uevent) std::ofstream(sysfs.path() / name / "device" / "uevent") << *uevent;
    };
    make_card("card10", "DRIVER=nouveau\nPCI_ID=10DE:1C82\n");
    make_card("card1", "DRIVER=i915\nPCI_ID=8086:9BC4\nPCI_SLOT_NAME=0000:00:02.0\n");
    // The device folder exists here but has no uevent file, which gives an empty description.
    make_card("card0", std::nullopt);
    make_card("card2", "MODALIAS=platform:vc4\n");
    // Connector and render entries share the folder with the cards and must not be listed.
    make_card("card1-HDMI-A-1", "DRIVER=ignored\n");
    make_card("renderD128", "DRIVER=ignored\n");

    const auto factory = create_graphics_adapter_factory(sysfs.path());
    std::uint32_t index = 0;
    // Cards are ordered by number, so card10 comes after card2, which sorting by text would
    // reverse. Without a DRIVER line the card's own name is used.
    const std::vector<std::optional<std::string>> want = {
        "", "i915 (8086:9BC4)", "card2", "nouveau (10DE:1C82)", std::nullopt,
    };
    EXPECT_EQ(read_descriptions(*factory, 5, index), want);

    // A card that goes away after the listing was taken ends the sequence at its place.
    std::filesystem::remove_all(sysfs.path() / "card1");
    // The same factory is read again from the start: card0 still answers, and card1 is looked up
    // in vain.
    index = 0;
    EXPECT_EQ(read_descriptions(*factory, 2, index),
              (std::vector<std::optional<std::string>>{"", std::nullopt}));

    // A folder that does not exist still yields a factory, just one with nothing to list.
    EXPECT_EQ(next_adapter_description(
                  *create_graphics_adapter_factory(sysfs.path() / "none"), index),
              std::nullopt);
}

}  // namespace
}  // namespace brivanta::platform
