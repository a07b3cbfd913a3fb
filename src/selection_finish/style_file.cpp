#include "selection_finish/style_file.hpp"

#include "selection_finish/style.hpp"

namespace brivanta::selection_finish {

settings::SelectionStyleState load_selection_style_state(const std::filesystem::path& data_dir) {
    return settings::load_selection_style(data_dir, list_selection_finish_presets());
}

}  // namespace brivanta::selection_finish
