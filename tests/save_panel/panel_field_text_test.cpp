/*
 * Checks that the text of a panel's four fields can be read by string id, and that an id matching
 * none of them exactly gives an empty string. The fixture creates a panel with inert callbacks and
 * fake fields, so the text a test types into a fake is what the read functions find. Nothing is
 * encoded, posted or saved.
 */
#include "save_panel/panel_field_text.hpp"

#include <gtest/gtest.h>

#include "fake_text_field.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::save_panel {
namespace {

using Field = SavePanel::Field;

// A panel whose background work never runs: only its four fields are read here.
class PanelFieldTextTest : public ::testing::Test {
protected:
    std::shared_ptr<SavePanel> open() {
        auto image = std::make_shared<image::BgraImage>();
        image->width = 2;
        image->height = 2;
        // Four bytes for each of the 2 × 2 pixels, 16 in total.
        image->pixels.assign(16, 90);
        SavePanelSetup setup;
        setup.places = {data_.path(), out_.path()};
        setup.image = image;
        setup.on_finish = [](std::optional<save::SaveOutcome>) {};
        setup.make_field = fields_.factory();
        setup.pick_folder = [](const core::BilingualText&, std::function<void(FolderPicked)>) {};
        setup.background = [](std::function<std::function<void()>()>) {};
        setup.post = [](std::function<void()>) {};
        setup.redraw = [] {};
        setup.close_window = [] {};
        setup.clock = [] { return save::LocalDateTime{2026, 9, 4, 15, 30, 22, 123}; };
        return SavePanel::create(std::move(setup));
    }
    // The enumerator's value is the index into the made fields, so Field must list them in the
    // order the panel creates them.
    testing::FakeTextField& field(Field which) { return *fields_.made->at(static_cast<std::size_t>(which)); }

    ::brivanta::testing::TempDataDir data_;
    ::brivanta::testing::TempDataDir out_;
    testing::FakeFieldFactory fields_;
};

TEST_F(PanelFieldTextTest, ReadsTheFieldItsWholeIdNames) {
    const auto panel = open();
    ASSERT_EQ(fields_.made->size(), 4u);
    field(Field::name).type("shot one");
    field(Field::folder).type("/tmp/out");
    field(Field::name_template).type("shot_{width}");
    field(Field::date_format).type("yyyy");
    struct Case {
        const char* id;
        std::string want;
    };
    // The last four ids differ from a real one by a trailing space, by case, by being a mere
    // prefix, or by being empty.
    const Case cases[] = {
        {"save-name", "shot one"},
        {"save-directory", "/tmp/out"},
        {"save-template", "shot_{width}"},
        {"save-date-format", "yyyy"},
        {"save-name ", ""},
        {"Save-Name", ""},
        {"save", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(read_save_panel_field_text(*panel, c.id), c.want);
    }
    EXPECT_EQ(read_save_name_text(*panel), "shot one");
}

}  // namespace
}  // namespace brivanta::save_panel
