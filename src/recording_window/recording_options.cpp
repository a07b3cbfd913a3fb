/*
 * Loads and saves the recording options in recording.json, and can import them from an older
 * key=value text. `store_spec` hands the parsers, the writer and the defaults to the store
 * functions, and loading and saving both pass through `normalize_recording_options`. The JSON
 * reader is strict about types and names but leaves number ranges to that normalizing step. The
 * name tables serve reading and writing alike, so a change to them affects files already saved.
 */
#include "recording_window/recording_options.hpp"

#include <array>
#include <cstdlib>

#include "core/store/json_file_store.hpp"
#include "settings/config_recovery.hpp"
#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

using core::json::Tree;

// Each name sits at the index equal to its enumerator's value, because the code casts between the
// two in both directions. Reordering a table would give the names in existing files another
// meaning.
constexpr std::array<std::string_view, 3> kPresetNames{"highQualityMp4", "compactMp4", "gif"};
constexpr std::array<std::string_view, 5> kKeyPositionNames{"topLeft", "topRight", "bottomLeft", "bottomCenter",
                                                            "bottomRight"};
// Must stay in ascending order: `nearest_rate` relies on it to settle ties.
constexpr std::array<std::uint32_t, 5> kRates{5, 16, 24, 30, 60};

core::Error bad(std::string_view key, std::string message) {
    return core::Error::untranslated(core::ErrorKind::bad_input, std::string(key) + ": " + message);
}

// Puts the key in front of a failed read's message, so the error tells which setting was wrong.
template <class T>
core::Result<T> take(std::string_view key, core::json::TreeResult<T> read) {
    if (!read) return bad(key, std::move(read).error().message);
    return std::move(*read);
}

// The field is written only after a successful read; on an error it keeps its value and the error
// is passed on.
template <class T>
core::Result<void> assign(T& field, core::Result<T> read) {
    if (!read) return std::unexpected(std::move(read).error());
    field = std::move(*read);
    return core::ok();
}

template <class Enum, std::size_t N>
core::Result<Enum> read_name(std::string_view key, const Tree& value, const std::array<std::string_view, N>& names) {
    BRIVANTA_TRY(const auto text, take(key, core::json::read_tree_string(value)));
    // The match is exact, including case: "gif" is found at index 2 and becomes `Preset` 2, while
    // "GIF" is an error.
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == text) return static_cast<Enum>(i);
    return bad(key, "unknown name \"" + text + "\"");
}

// A string or null, or the tagged object of earlier versions.
core::Result<std::optional<std::string>> read_endpoint(std::string_view key, const Tree& value) {
    // Null and the mode "default" both give an empty optional; a plain string and a "fixed" object
    // both give the device id. Saving writes only a string or null, so the object form disappears
    // with the next save.
    if (core::json::tree_is_null(value)) return std::optional<std::string>{};
    if (value.is_string()) return std::optional<std::string>(value.get<std::string>());
    if (!value.is_object()) return bad(key, "expected a string, null or a device choice");
    const auto mode = value.find("mode");
    if (mode == value.end()) return bad(key, "a device choice without \"mode\"");
    BRIVANTA_TRY(const auto name, take(key, core::json::read_tree_string(*mode)));
    if (name == "default") return std::optional<std::string>{};
    if (name != "fixed") return bad(key, "unknown device mode \"" + name + "\"");
    const auto id = value.find("id");
    if (id == value.end()) return bad(key, "a fixed device without \"id\"");
    BRIVANTA_TRY(auto text, take(key, core::json::read_tree_string(*id)));
    return std::optional<std::string>(std::move(text));
}

core::Result<RecordingMix> read_mix(const Tree& value) {
    RecordingMix mix;
    const auto level = [](const Tree& v) { return take("initial_mix", core::json::read_tree_integer<std::uint32_t>(v)); };
    // The array form is positional, system first. A short one such as [150] sets the system level
    // and leaves the microphone at its default, as a missing member of the object form does.
    if (value.is_array()) {
        if (value.size() > 2) return bad("initial_mix", "more than two levels");
        if (value.size() > 0) BRIVANTA_TRY_VOID(assign(mix.system, level(value[0])));
        if (value.size() > 1) BRIVANTA_TRY_VOID(assign(mix.microphone, level(value[1])));
        return mix;
    }
    if (!value.is_object()) return bad("initial_mix", "expected an object or an array");
    if (const auto s = value.find("system"); s != value.end()) BRIVANTA_TRY_VOID(assign(mix.system, level(*s)));
    if (const auto m = value.find("microphone"); m != value.end()) BRIVANTA_TRY_VOID(assign(mix.microphone, level(*m)));
    return mix;
}

core::Result<void> read_key(RecordingOptions& o, std::string_view key, const Tree& v) {
    using core::json::read_tree_bool;
    using core::json::read_tree_integer;
    // Integers are taken here without a range check, so an fps of 25 is read as it stands and
    // becomes 24 only in `normalize_recording_options`.
    if (key == "fps") return assign(o.fps, take(key, read_tree_integer<std::uint32_t>(v)));
    if (key == "preset") return assign(o.preset, read_name<Preset>(key, v, kPresetNames));
    if (key == "delay") return assign(o.delay, take(key, read_tree_integer<std::uint32_t>(v)));
    if (key == "microphone") return assign(o.microphone, take(key, read_tree_bool(v)));
    if (key == "system_audio") return assign(o.system_audio, take(key, read_tree_bool(v)));
    if (key == "system_output") return assign(o.system_output, read_endpoint(key, v));
    if (key == "microphone_input") return assign(o.microphone_input, read_endpoint(key, v));
    if (key == "initial_mix") return assign(o.initial_mix, read_mix(v));
    if (key == "show_keys") return assign(o.show_keys, take(key, read_tree_bool(v)));
    if (key == "show_mouse") return assign(o.show_mouse, take(key, read_tree_bool(v)));
    if (key == "filter_typing") return assign(o.filter_typing, take(key, read_tree_bool(v)));
    if (key == "show_cursor") return assign(o.show_cursor, take(key, read_tree_bool(v)));
    if (key == "key_position") return assign(o.key_position, read_name<KeyPosition>(key, v, kKeyPositionNames));
    // An unknown key counts as success, so a file with extra settings still loads.
    return core::ok();
}

std::uint32_t nearest_rate(std::uint32_t fps) {
    // Zero is handled apart, since the nearest rate to it would be 5.
    if (fps == 0) return 30;
    std::uint32_t best = kRates[0];
    for (const std::uint32_t rate : kRates) {
        // The values are unsigned, so the smaller is taken from the larger to avoid wrapping. For
        // 20, both 16 and 24 are 4 away, and the `<=` below picks 24.
        const auto gap = [fps](std::uint32_t r) { return fps > r ? fps - r : r - fps; };
        if (gap(rate) <= gap(best)) best = rate;  // rates ascend: a tie goes to the larger
    }
    return best;
}

bool is_delay(std::uint32_t seconds) {
    // Zero, meaning no delay, is left out: callers that accept it test for it themselves or fall
    // back to it.
    return seconds == 1 || seconds == 2 || seconds == 3 || seconds == 5 || seconds == 10;
}

// Loading and saving share this one description, so they agree on the path, the size limit and the
// conversions.
core::StoreFileSpec<RecordingOptions> store_spec(const std::filesystem::path& data_dir) {
    core::StoreFileSpec<RecordingOptions> spec;
    spec.path = data_dir / "recording.json";
    spec.max_bytes = kRecordingOptionsMaxBytes;
    spec.defaults = [] { return RecordingOptions{}; };
    spec.to_json = recording_options_json;
    spec.from_json = recording_options_from_json;
    spec.import_legacy = parse_legacy_recording_options;
    spec.report_set_aside = settings::note_store_set_aside;
    return spec;
}

}  // namespace

std::string_view preset_name(Preset preset) { return kPresetNames[static_cast<std::size_t>(preset)]; }

std::string_view preset_label(Preset preset) {
    switch (preset) {
        case Preset::high_quality_mp4: return settings::pick_ui_text("高清 MP4", "HQ MP4");
        case Preset::compact_mp4: return settings::pick_ui_text("压缩 MP4", "Compact MP4");
        case Preset::gif: break;
    }
    return "GIF";
}

RecordingOptions normalize_recording_options(RecordingOptions options) {
    options.fps = nearest_rate(options.fps);
    // Unlike the frame rate, an unlisted delay is not moved to the nearest choice: 4 becomes 0,
    // not 3 or 5.
    if (!is_delay(options.delay)) options.delay = 0;
    options.initial_mix.system = std::min<std::uint32_t>(options.initial_mix.system, 400);
    options.initial_mix.microphone = std::min<std::uint32_t>(options.initial_mix.microphone, 400);
    return options;
}

core::Result<Tree> recording_options_json(const RecordingOptions& o) {
    const auto endpoint = [](const std::optional<std::string>& id) { return id ? Tree(*id) : Tree(nullptr); };
    Tree mix = Tree::object();
    mix["system"] = o.initial_mix.system;
    mix["microphone"] = o.initial_mix.microphone;
    // The keys must match those in `read_key` letter for letter. A mismatch raises no error,
    // because unknown keys are skipped, and the setting would return to its default on the next
    // load.
    Tree out = Tree::object();
    out["fps"] = o.fps;
    out["preset"] = preset_name(o.preset);
    out["delay"] = o.delay;
    out["microphone"] = o.microphone;
    out["system_audio"] = o.system_audio;
    out["system_output"] = endpoint(o.system_output);
    out["microphone_input"] = endpoint(o.microphone_input);
    out["initial_mix"] = std::move(mix);
    out["show_keys"] = o.show_keys;
    out["show_mouse"] = o.show_mouse;
    out["filter_typing"] = o.filter_typing;
    out["show_cursor"] = o.show_cursor;
    out["key_position"] = kKeyPositionNames[static_cast<std::size_t>(o.key_position)];
    return out;
}

core::Result<RecordingOptions> recording_options_from_json(const Tree& value) {
    if (!value.is_object()) return bad("recording.json", "the top level is not an object");
    RecordingOptions options;
    // Reading starts from the defaults, so a key absent from the file keeps its default. The first
    // bad member ends the read with an error, and the members already read are dropped with it.
    for (const auto& [key, member] : value.items()) BRIVANTA_TRY_VOID(read_key(options, key, member));
    return options;
}

RecordingOptions parse_legacy_recording_options(std::string_view text) {
    RecordingOptions o;
    int lines = 0;
    settings::for_each_ini_line(text, [&](std::string_view line) {
        // The return leaves only this callback, so later lines are still delivered but have no
        // effect.
        if (++lines > 64) return;
        const auto equals = line.find('=');
        // The line is split at its first "=", and a line without one, or with nothing after it,
        // leaves the default in place. Bad values raise no error in this format.
        if (equals == std::string_view::npos) return;
        const auto key = line.substr(0, equals);
        const auto value = line.substr(equals + 1);
        if (value.empty()) return;
        if (key == "fps") {
            if (const auto fps = settings::parse_u32_decimal(value)) o.fps = nearest_rate(*fps);
        } else if (key == "preset") {
            for (std::size_t i = 0; i < kPresetNames.size(); ++i)
                if (kPresetNames[i] == value) o.preset = static_cast<Preset>(i);
        } else if (key == "delay") {
            // An unlisted delay such as 4 is ignored, so the default stays, whereas
            // `normalize_recording_options` would turn it into 0.
            if (const auto delay = settings::parse_u32_decimal(value); delay && (*delay == 0 || is_delay(*delay)))
                o.delay = *delay;
        } else if (key == "microphone") {
            // This switch and the three after it turn on only for the exact text "true"; "1" or
            // "True" turns them off.
            o.microphone = value == "true";
        } else if (key == "systemAudio") {
            o.system_audio = value == "true";
        } else if (key == "showKeys") {
            o.show_keys = value == "true";
        } else if (key == "showMouse") {
            o.show_mouse = value == "true";
        } else if (key == "filterTyping") {
            // The typing filter and the pointer work the other way round: only the exact text
            // "false" turns them off.
            o.filter_typing = value != "false";
        } else if (key == "showCursor") {
            o.show_cursor = value != "false";
        }
    });
    return o;
}

RecordingOptions load_recording_options(const std::filesystem::path& data_dir) {
    const auto spec = store_spec(data_dir);
    auto loaded = core::load_store_file(spec);
    // A failed load is noted for recovery and answered with defaults, so the caller gets usable
    // options and no sign of the error.
    if (!loaded) {
        settings::note_store_recovery(spec.path, loaded.error());
        return normalize_recording_options({});
    }
    // A load can succeed without a value, which also gives the defaults.
    return normalize_recording_options(loaded->value_or(RecordingOptions{}));
}

core::Result<void> save_recording_options(const std::filesystem::path& data_dir, const RecordingOptions& options) {
    // The file holds this record only: a key it does not know is gone after the next save.
    const auto spec = store_spec(data_dir);
    // Only the copy is normalized, so the file may differ from the caller's options: a level of
    // 900 is saved as 400 while `options` keeps 900.
    const auto record = normalize_recording_options(options);
    return core::save_store_value(spec.value_spec(), [&](const std::optional<core::Json>&) { return spec.to_json(record); });
}

}  // namespace brivanta::recording_window
