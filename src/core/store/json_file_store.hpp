#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "core/file_io/file_lock.hpp"
#include "core/json/description.hpp"
#include "core/json/reader.hpp"
#include "core/json/tree_writer.hpp"

// The versioned JSON file store: every settings file of the data directory is one small JSON
// object with `schema_version` first. Reads are capped and take no lock while the file is healthy
// (writers replace files with one rename); every change of a store's files happens under the
// store's lock file, decided on a read made under that lock. A damaged file is never overwritten:
// it is moved aside under a unique ".corrupt-" name and the defaults are used. A record is saved
// over what is stored, so keys this version does not know stay in the file.
namespace brivanta::core {

using Json = json::Tree;

// Tells the user once that `file` was damaged (`reason`) and moved to `backup`; the owner of the
// store words it. Empty: nobody is told.
using SetAsideReport = std::function<void(const std::filesystem::path& file, const BilingualText& reason,
                                          const std::filesystem::path& backup)>;
// Tells the user once that values of `file` did not read and their defaults stand in for them
// (`keys`: each value's key path, its levels joined by "."); the file's other values are kept.
using RepairReport = std::function<void(const std::filesystem::path& file, const std::vector<std::string>& keys)>;

// ---- Names derived from a store path (settings.json as the example) ----

std::filesystem::path store_lock_path(const std::filesystem::path& path);     // settings.ini.lock
std::filesystem::path store_legacy_path(const std::filesystem::path& path);   // settings.ini
std::filesystem::path imported_legacy_path(const std::filesystem::path& legacy);  // settings.ini.bak

// ---- Primitives ----

enum class CappedKind : std::uint8_t { text, absent, damaged };

struct CappedText {
    CappedKind kind = CappedKind::absent;
    std::string text;            // kind text
    BilingualText reason;  // kind damaged
};

// Reads at most `max_bytes` + 1 bytes. Over the cap or not UTF-8 is `damaged`; a missing file is
// `absent`; any other failure (a link, a non-regular file, an I/O error) is an error.
Result<CappedText> read_capped_text(const std::filesystem::path& path, std::uint64_t max_bytes);

// The text of a readable file, or none when it is absent or was damaged and has been set aside
// (and reported).
Result<std::optional<std::string>> read_store_file(const std::filesystem::path& path, std::uint64_t max_bytes,
                                                   const SetAsideReport& report = {});
// The same for a caller that already holds the store's lock.
Result<std::optional<std::string>> read_store_file_held(const std::filesystem::path& path, std::uint64_t max_bytes,
                                                        const SetAsideReport& report = {});

// Moves a damaged file to a fresh ".corrupt-<time>-<pid>-<n>.bak" name beside it, never replacing
// anything there; the answer is that name.
Result<std::filesystem::path> set_aside_damaged_store(const std::filesystem::path& path);

// An exclusive lock on the store's lock file, held until dropped. Not re-entrant: a second lock
// of the same store fails even in the same thread, so lock holders use the `_held` operations.
using StoreLock = FileLock;

// Tries 20 times, 15 ms apart, then fails as busy.
Result<StoreLock> lock_store_file(const std::filesystem::path& path);

// The one atomic write (core/file_io/atomic_write), owner-only and replacing the file, into the
// store's private folder (created when missing). On failure the previous file stays complete.
Result<void> write_store_text(const std::filesystem::path& path, std::string_view text);

// ---- Documents ----

// Skips leading U+FEFF, parses one JSON object with the strict reader (anything after the object
// but whitespace, a NUL byte included, is damage), removes `schema_version`. Keys keep file order;
// by default a key written twice keeps the later value in the place of the first, as settings
// files are read. Fails with the reason text (the reader's message and position).
std::expected<Json, BilingualText> parse_store_document(
    std::string_view text, json::RepeatedKeys repeated = json::RepeatedKeys::later_wins);

// Objects merge key by key, recursively; anything else replaces the target. Nothing is deleted.
void merge_json_value(Json& target, const Json& patch);

// `written` followed by the members of `stored` that no key in `known` names and `written` lacks:
// a record saved over its stored value keeps what it does not know, while the keys it knows are
// its own (written, or gone when the record leaves them out).
Json keep_unknown_keys(Json written, const Json& stored, std::span<const std::string_view> known);

// A store seen through JSON trees: everything the generic algorithms need of a record type.
struct StoreValueSpec {
    std::filesystem::path path;
    std::uint64_t max_bytes = 0;
    std::uint32_t schema_version = 1;
    std::function<Result<Json>()> defaults_value;       // the record's defaults as JSON
    std::function<bool(const Json&)> decodes;          // whether a record decodes from the tree
    // The legacy INI importer, giving the record's JSON; empty when the store has none.
    std::function<Result<Json>(std::string_view)> import_legacy;
    // Runs after an import was written and the legacy file renamed to its backup name (with the
    // backup's path and the imported value), for stores that must clean secrets out of the backup.
    std::function<void(const std::filesystem::path&, const Json&)> after_legacy_import;
    SetAsideReport report_set_aside;
    // What a key written twice in one object of the file means: the later value counts, or (for a
    // format that refuses repeated keys) the file is damaged.
    json::RepeatedKeys repeated_keys = json::RepeatedKeys::later_wins;
    // Told when a load replaced values that did not decode by their defaults; empty: nobody is.
    RepairReport report_repaired;
};

// The repair of one document over the defaults: a strict merge first; when the record does not
// decode from that, the defaults with every leaf of the document kept for which the record still
// decodes. The defaults when even those do not decode. `left_out`, when given, receives the key
// path of every leaf the repair left out.
Json decode_over_defaults(const Json& document, const Json& defaults,
                          const std::function<bool(const Json&)>& decodes,
                          std::vector<std::string>* left_out = nullptr);

// Decodes the document over the defaults: a strict merge first, then key by key, keeping every
// value with which the record still decodes (the values left out go to `report_repaired`). Fails
// only when the text is not a JSON object. The tree returned decodes.
std::expected<Json, BilingualText> decode_store_value(std::string_view text,
                                                            const StoreValueSpec& spec);

// The loads answer a decoded tree, none (use the defaults), or an error.
Result<std::optional<Json>> load_store_value_held(const StoreValueSpec& spec);
Result<std::optional<Json>> load_store_value(const StoreValueSpec& spec);

// `schema_version` first, then the value's keys; two-space indentation and a final line feed.
// Over `max_bytes` fails with kind `budget`; anything but an object fails as bad input.
Result<std::string> encode_store_value(const StoreValueSpec& spec, const Json& value);

// Lock, load under the lock (setting a damaged file aside, importing a pending legacy file), then
// write. `make_value` receives what was loaded (none for defaults) and gives the value to write.
Result<void> save_store_value(const StoreValueSpec& spec,
                              const std::function<Result<Json>(const std::optional<Json>&)>& make_value);

// ---- Typed stores ----

template <class Record>
struct StoreFileSpec {
    std::filesystem::path path;
    std::uint64_t max_bytes = 0;
    std::uint32_t schema_version = 1;
    std::function<Record()> defaults;
    std::function<Result<Json>(const Record&)> to_json;
    std::function<Result<Record>(const Json&)> from_json;
    std::function<Record(std::string_view)> import_legacy;  // empty: no legacy file
    std::function<void(const std::filesystem::path&, const Json&)> after_legacy_import;
    SetAsideReport report_set_aside;
    RepairReport report_repaired;
    // The keys the record reads; the others of a stored file are kept when the record is saved.
    std::span<const std::string_view> known_keys;
    json::RepeatedKeys repeated_keys = json::RepeatedKeys::later_wins;

    StoreValueSpec value_spec() const {
        StoreValueSpec spec{path, max_bytes, schema_version, {}, {}, {}, after_legacy_import, report_set_aside,
                            repeated_keys, report_repaired};
        spec.defaults_value = [this] { return to_json(defaults()); };
        spec.decodes = [this](const Json& tree) { return from_json(tree).has_value(); };
        if (import_legacy) {
            spec.import_legacy = [this](std::string_view text) { return to_json(import_legacy(text)); };
        }
        return spec;
    }

    Result<std::optional<Record>> record_of(Result<std::optional<Json>> tree) const {
        if (!tree) return std::unexpected(std::move(tree).error());
        if (!*tree) return std::optional<Record>{};
        auto record = from_json(**tree);
        if (!record) return defaults();  // the tree was checked to decode; keep the defaults anyway
        return std::optional<Record>(std::move(*record));
    }
};

// The stored names of a described record's keys.
template <class Record>
inline constexpr auto kKnownKeys = std::apply(
    [](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.name...}; },
    json::kDescription<Record>.fields);

// The spec of a store of a described record: written as a tree from its description and read
// over `record_default` (absent keys keep its values); the defaults are the record's
// value-initialised state until the caller sets others.
template <class Record>
StoreFileSpec<Record> described_store_spec(std::filesystem::path path, std::uint64_t max_bytes,
                                           Record record_default = {}) {
    StoreFileSpec<Record> spec;
    spec.path = std::move(path);
    spec.max_bytes = max_bytes;
    spec.known_keys = kKnownKeys<Record>;
    spec.defaults = [] { return Record{}; };
    spec.to_json = [](const Record& record) -> Result<Json> { return json::write_tree_value(record); };
    spec.from_json = [record_default = std::move(record_default)](const Json& value) -> Result<Record> {
        auto record = json::read_tree_value(value, record_default);
        if (!record) return Error::untranslated(ErrorKind::bad_input, std::move(record).error().message);
        return std::move(*record);
    };
    return spec;
}

template <class Record>
std::expected<Record, BilingualText> decode_store_record(std::string_view text,
                                                               const StoreFileSpec<Record>& spec) {
    auto tree = decode_store_value(text, spec.value_spec());
    if (!tree) return std::unexpected(std::move(tree).error());
    auto record = spec.from_json(*tree);
    return record ? std::move(*record) : spec.defaults();
}

template <class Record>
Result<std::optional<Record>> load_store_file_held(const StoreFileSpec<Record>& spec) {
    return spec.record_of(load_store_value_held(spec.value_spec()));
}

template <class Record>
Result<std::optional<Record>> load_store_file(const StoreFileSpec<Record>& spec) {
    return spec.record_of(load_store_value(spec.value_spec()));
}

template <class Record>
Result<std::string> encode_store_record(const StoreFileSpec<Record>& spec, const Record& record) {
    BRIVANTA_TRY(auto value, spec.to_json(record));
    return encode_store_value(spec.value_spec(), value);
}

// The record's tree over what is stored (none: nothing is).
template <class Record>
Result<Json> record_over_stored(const StoreFileSpec<Record>& spec, const Record& record,
                                const std::optional<Json>& stored) {
    BRIVANTA_TRY(auto written, spec.to_json(record));
    if (!stored) return written;
    return keep_unknown_keys(std::move(written), *stored, spec.known_keys);
}

template <class Record>
Result<void> save_store_record(const StoreFileSpec<Record>& spec, const Record& record) {
    return save_store_value(spec.value_spec(),
                            [&](const std::optional<Json>& stored) { return record_over_stored(spec, record, stored); });
}

}  // namespace brivanta::core
