#pragma once

#include <memory>
#include <string_view>

#include "settings_window/save_page.hpp"
#include "settings_window/settings_widgets.hpp"
#include "toolbar/text_field.hpp"

// The Save tab's two text inputs, the default folder and the file-name template: what is typed
// goes into the page's working copy, Enter applies, and a value the page changed otherwise
// (Cancel, Restore defaults) shows in the input again.
namespace brivanta::settings_window {

class SaveFields {
public:
    explicit SaveFields(SaveSettings& page);

    // True while either input holds an open input-method composition.
    bool composing() const;
    ui::Element folder(ui::Window& window, const WidgetContext& widgets);
    ui::Element name_template(ui::Window& window, const WidgetContext& widgets);
    // The token at the caret of the template input (at its end while it has no focus), which then
    // takes the focus.
    void insert_token(std::string_view token, ui::Window& window);

private:
    void show_working_values();

    SaveSettings& page_;
    std::shared_ptr<toolbar::TextField> folder_;
    std::shared_ptr<toolbar::TextField> template_;
};

}  // namespace brivanta::settings_window
