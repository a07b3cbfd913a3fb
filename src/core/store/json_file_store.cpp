/*
 * Loads and saves settings documents as JSON files that several processes share. A load reads the
 * file under a size limit, parses it and lays it over the defaults; a file that cannot be used is
 * moved aside and reported, and an absent one may be filled from a legacy file. Loading starts
 * without the lock and takes it once the file proves damaged or a legacy file turns up. A save
 * holds the lock across load, change and write, so two processes cannot undo each other's changes.
 * Functions ending in _held expect the caller to hold that lock.
 */
#include "core/store/json_file_store.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/data_directory.hpp"
#include "core/file_io/atomic_write.hpp"
#include "core/file_io/bounded_read.hpp"
#include "core/file_io/file_move.hpp"
#include "core/json/reader.hpp"
#include "core/json/utf8.hpp"

namespace brivanta::core {
namespace {

// Twenty attempts have 19 pauses between them, so a caller waits about 285 ms before it is told
// that the settings are busy.
constexpr int kLockAttempts = 20;
constexpr auto kLockRetryPause = std::chrono::milliseconds(15);
constexpr int kBackupAttempts = 8;

std::atomic<std::uint64_t> backup_counter{0};

std::uint64_t unix_time_ns() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    // A clock set before 1970 gives 0 instead of wrapping to a huge number.
    return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

// The usual extension rule: the part after the last dot of the file name is replaced; a name
// without a dot gets the extension appended after a dot.
std::filesystem::path with_extension(const std::filesystem::path& path, std::string_view extension) {
    std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return path.parent_path() / fmt::format("{}.{}", name, extension);
}

// A step on one file, as the message of its failure names it: "Reading the settings file "…"".
BilingualText file_step(std::string_view what_zh, std::string_view what_en, const std::filesystem::path& path) {
    return {fmt::format("{}“{}”", what_zh, path.string()), fmt::format("{} \"{}\"", what_en, path.string())};
}

// The folder of a store is private to its user: created 0700, refused when it is a link or
// belongs to someone else.
Result<void> ensure_store_folder(const std::filesystem::path& path) {
    const auto parent = path.parent_path();
    // A bare file name has no parent part, so there is no folder to create or check.
    if (parent.empty()) return ok();
    return ensure_private_directory(parent);
}

// Settings documents nest a few levels; copying, merging and freeing a tree recurse once per level,
// so a damaged file nested thousands deep must be refused before it becomes a tree: the reader
// refuses a document with more than 256 levels open at once.
constexpr int kMaxNesting = 256;

// Repeated marks are removed too, three bytes at a time, until the text starts with something
// else.
std::string_view skip_byte_order_marks(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    while (text.starts_with(kBom)) text.remove_prefix(kBom.size());
    return text;
}

// The lenient pass: the tree is the defaults; each leaf of the document is tried in, and kept when
// the whole record still decodes. `path` names the object of the tree being worked on; the key
// path of each leaf left out goes to `left_out`.
void merge_store_leaves(Json& tree, std::vector<std::string>& path, const Json& document,
                        const std::function<bool(const Json&)>& decodes, std::vector<std::string>* left_out) {
    // For example, with defaults {"a":{"x":1,"y":2}}, a document {"a":{"x":"bad","y":5}} and a
    // decoder that wants numbers, x goes back to 1, y becomes 5 and "a.x" is listed as left out.
    for (const auto& [key, value] : document.items()) {
        // The object is looked up again from the root for each member, because earlier insertions
        // may have moved it and a kept pointer would dangle.
        Json* level = &tree;
        for (const auto& part : path) {
            if (!level->is_object() || !level->contains(part)) return;
            level = &(*level)[part];
        }
        if (!level->is_object()) return;
        // Descends only when both sides are objects. Otherwise the value is tried as a whole, so
        // an object missing from the defaults is kept or dropped in one piece.
        if (value.is_object() && level->contains(key) && (*level)[key].is_object()) {
            path.push_back(key);
            merge_store_leaves(tree, path, value, decodes, left_out);
            path.pop_back();
            continue;
        }
        // Stays empty when the key was absent, so that undoing can tell restoring an old value
        // from erasing a new key.
        std::optional<Json> previous;
        if (level->contains(key)) previous = (*level)[key];
        (*level)[key] = value;
        // The whole tree is decoded, not just the leaf, so each leaf is judged together with those
        // already kept.
        if (decodes(tree)) continue;
        // Undo. `level` may have moved if the tree reallocated; find it again.
        Json* again = &tree;
        for (const auto& part : path) again = &(*again)[part];
        if (previous) (*again)[key] = std::move(*previous);
        else again->erase(key);
        if (left_out) {
            std::string named;
            for (const auto& part : path) named += part + ".";
            left_out->push_back(named + key);
        }
    }
}

Result<std::optional<std::string>> read_store_file_impl(const std::filesystem::path& path, std::uint64_t max_bytes,
                                                        bool lock_held, const SetAsideReport& report) {
    // The usual case needs no lock: write_store_text replaces the file atomically, so a reader
    // gets the old text or the new one, not a mixture.
    BRIVANTA_TRY(auto first, read_capped_text(path, max_bytes));
    if (first.kind == CappedKind::text) return std::optional<std::string>(std::move(first.text));
    if (first.kind == CappedKind::absent) return std::optional<std::string>{};
    // Damaged: decide again on a read made under the lock; another process may have repaired it.
    std::optional<StoreLock> lock;
    if (!lock_held) {
        BRIVANTA_TRY(auto taken, lock_store_file(path));
        lock.emplace(std::move(taken));
    }
    BRIVANTA_TRY(auto second, read_capped_text(path, max_bytes));
    if (second.kind == CappedKind::text) return std::optional<std::string>(std::move(second.text));
    if (second.kind == CappedKind::absent) return std::optional<std::string>{};
    BRIVANTA_TRY(const auto backup, set_aside_damaged_store(path));
    // Called after the move, so it can name the backup. If the move fails, its error is returned
    // and nothing is reported.
    if (report) report(path, second.reason, backup);
    return std::optional<std::string>{};
}

}  // namespace

std::filesystem::path store_lock_path(const std::filesystem::path& path) {
    // "settings.json" and its legacy file "settings.ini" both map to "settings.ini.lock", so one
    // lock covers both files during an import.
    return with_extension(path, "ini.lock");
}

std::filesystem::path store_legacy_path(const std::filesystem::path& path) {
    return with_extension(path, "ini");
}

std::filesystem::path imported_legacy_path(const std::filesystem::path& legacy) {
    return with_extension(legacy, "ini.bak");
}

Result<CappedText> read_capped_text(const std::filesystem::path& path, std::uint64_t max_bytes) {
    const auto reading = file_step("读取配置", "Reading the settings file", path);
    BRIVANTA_TRY(const auto file, open_regular_file_if_present(path, reading));
    if (!file) return CappedText{CappedKind::absent, {}, {}};
    auto bytes = read_to_end(*file, {.budget_bytes = max_bytes, .what = reading});
    // Excess length, like invalid UTF-8 below, is a fault of the content and leads to the file
    // being set aside. Other read errors are passed on, so a passing I/O failure does not cost the
    // user the file.
    if (!bytes && bytes.error().kind() == ErrorKind::budget)
        return CappedText{CappedKind::damaged, {}, {"文件过长", "file is too large"}};
    if (!bytes) return std::unexpected(std::move(bytes).error());
    std::string text(bytes->begin(), bytes->end());
    if (!json::is_valid_utf8(text))
        return CappedText{CappedKind::damaged, {}, {"不是有效的 UTF-8", "invalid UTF-8"}};
    return CappedText{CappedKind::text, std::move(text), {}};
}

Result<std::optional<std::string>> read_store_file(const std::filesystem::path& path, std::uint64_t max_bytes,
                                                   const SetAsideReport& report) {
    return read_store_file_impl(path, max_bytes, false, report);
}

Result<std::optional<std::string>> read_store_file_held(const std::filesystem::path& path, std::uint64_t max_bytes,
                                                        const SetAsideReport& report) {
    return read_store_file_impl(path, max_bytes, true, report);
}

Result<std::filesystem::path> set_aside_damaged_store(const std::filesystem::path& path) {
    if (path.filename().empty())
        return Error::bad_input({"缺少配置文件名", "Missing settings filename"});
    const std::uint64_t now = unix_time_ns();
    // The attempt number is ignored because the counter already gives each try a new name. The
    // time and process id keep names from different runs and processes apart.
    const auto candidate = [&](int) {
        return path.parent_path() / fmt::format("{}.corrupt-{}-{}-{}.bak", path.filename().string(), now,
                                                ::getpid(), backup_counter.fetch_add(1));
    };
    return move_to_fresh_name(path, {.candidate = candidate,
                                     .attempts = kBackupAttempts,
                                     .what = file_step("备份损坏的配置", "Backing up the damaged settings file", path)});
}

Result<StoreLock> lock_store_file(const std::filesystem::path& path) {
    // The lock file lies in the store's folder, so the folder has to exist first.
    BRIVANTA_TRY_VOID(ensure_store_folder(path));
    const auto lock_path = store_lock_path(path);
    for (int attempt = 1;; ++attempt) {
        auto lock = FileLock::try_lock(lock_path, file_step("锁定配置", "Locking the settings", lock_path));
        // Only a busy lock is worth waiting for; success and any other failure go back at once.
        if (lock || lock.error().kind() != ErrorKind::busy) return lock;
        if (attempt == kLockAttempts) break;
        std::this_thread::sleep_for(kLockRetryPause);
    }
    return Error::busy({"配置正被另一个 Lumetra 进程使用，请稍后重试",
                        "Settings are in use by another Lumetra process; try again shortly"});
}

Result<void> write_store_text(const std::filesystem::path& path, std::string_view text) {
    BRIVANTA_TRY_VOID(ensure_store_folder(path));
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    auto written = write_file_atomically(bytes, path,
                                         {.replace = ReplaceExisting::Allow, .access = FileAccess::OwnerOnly});
    if (!written)
        return std::move(written).error().with_context(file_step("保存配置", "Saving the settings file", path));
    return ok();
}

std::expected<Json, BilingualText> parse_store_document(std::string_view text, json::RepeatedKeys repeated) {
    text = skip_byte_order_marks(text);
    json::Reader reader(text, json::InputKind::bytes, kMaxNesting + 1);
    auto document = reader.read_tree(repeated);
    if (document) {
        // finish() can still fail after a value was read; its error then replaces the document.
        if (auto end = reader.finish(); !end) document = std::move(end).error();
    }
    if (!document) {
        const std::string reason = document.error().text();
        return std::unexpected(BilingualText{reason, reason});
    }
    // Merging a patch that is not an object replaces the target whole, so a top-level array or
    // number would wipe out the defaults.
    if (!document->is_object())
        return std::unexpected(BilingualText{"顶层不是对象", "the top level is not an object"});
    // The stored version is dropped unread and does not reach the merged value; encode_store_value
    // writes the spec's version on the next save.
    document->erase("schema_version");
    return std::move(*document);
}

void merge_json_value(Json& target, const Json& patch) {
    // Only objects merge member by member; arrays and scalars are replaced whole, and a null is
    // stored as null, not taken as a deletion. {"a":{"x":1,"y":2}} patched with
    // {"a":{"y":3},"b":[4]} gives {"a":{"x":1,"y":3},"b":[4]}.
    if (!target.is_object() || !patch.is_object()) {
        target = patch;
        return;
    }
    for (const auto& [key, value] : patch.items()) {
        auto found = target.find(key);
        if (found != target.end() && found->is_object() && value.is_object()) merge_json_value(*found, value);
        else target[key] = value;
    }
}

Json decode_over_defaults(const Json& document, const Json& defaults, const std::function<bool(const Json&)>& decodes,
                          std::vector<std::string>* left_out) {
    // The whole document is tried first. This costs one decode instead of one per leaf, and it
    // accepts members that are valid only together, which the leaf-by-leaf pass could turn down.
    Json strict = defaults;
    merge_json_value(strict, document);
    if (decodes(strict)) return strict;
    // The second pass starts from untouched defaults and relies on them decoding by themselves; if
    // they did not, good leaves would be rejected along with bad ones.
    Json tree = defaults;
    std::vector<std::string> path;
    merge_store_leaves(tree, path, document, decodes, left_out);
    return tree;
}

std::expected<Json, BilingualText> decode_store_value(std::string_view text, const StoreValueSpec& spec) {
    auto document = parse_store_document(text, spec.repeated_keys);
    if (!document) return std::unexpected(std::move(document).error());
    auto defaults = spec.defaults_value();
    if (!defaults || !defaults->is_object()) return defaults ? *defaults : Json::object();
    std::vector<std::string> left_out;
    auto tree = decode_over_defaults(*document, *defaults, spec.decodes, &left_out);
    // The list is empty when the strict pass succeeded. The file is not rewritten here, so the
    // same repair is reported on each load until a save.
    if (!left_out.empty() && spec.report_repaired) spec.report_repaired(spec.path, left_out);
    return tree;
}

Result<std::optional<Json>> load_store_value_held(const StoreValueSpec& spec) {
    BRIVANTA_TRY(auto text, read_store_file_held(spec.path, spec.max_bytes, spec.report_set_aside));
    if (text) {
        auto tree = decode_store_value(*text, spec);
        if (tree) return std::optional<Json>(std::move(*tree));
        // The read sets aside only files that are too long or not UTF-8; text that does not parse
        // as a JSON object is first noticed here.
        BRIVANTA_TRY(const auto backup, set_aside_damaged_store(spec.path));
        if (spec.report_set_aside) spec.report_set_aside(spec.path, tree.error(), backup);
        return std::optional<Json>{};
    }
    if (!spec.import_legacy) return std::optional<Json>{};
    const auto legacy = store_legacy_path(spec.path);
    BRIVANTA_TRY(auto legacy_text, read_store_file_held(legacy, spec.max_bytes, spec.report_set_aside));
    if (!legacy_text) return std::optional<Json>{};
    BRIVANTA_TRY(auto imported, spec.import_legacy(*legacy_text));
    BRIVANTA_TRY(auto encoded, encode_store_value(spec, imported));
    // Written before the legacy file is renamed: if the import, the encoding or this write fails,
    // the old file still has its name and the next load can try again.
    BRIVANTA_TRY_VOID(write_store_text(spec.path, encoded));
    const auto done = imported_legacy_path(legacy);
    // The JSON file is written already, so a legacy file that keeps its name is only noted: with
    // both present the INI is ignored.
    if (auto moved = move_file(legacy, done, ReplaceExisting::Allow, {"重命名", "Renaming"}); !moved) {
        std::fprintf(stderr, "Could not rename %s: %s\n", legacy.c_str(), moved.error().message().en.c_str());
    } else if (spec.after_legacy_import) {
        // Runs only when the rename succeeded, since it is handed the new path.
        spec.after_legacy_import(done, imported);
    }
    // Returned as the import callback made it, without the pass over the defaults that a JSON file
    // goes through.
    return std::optional<Json>(std::move(imported));
}

Result<std::optional<Json>> load_store_value(const StoreValueSpec& spec) {
    BRIVANTA_TRY(auto text, read_store_file(spec.path, spec.max_bytes, spec.report_set_aside));
    if (text) {
        auto tree = decode_store_value(*text, spec);
        // A document that fails to parse is not set aside yet: control goes on to the lock, where
        // the file is read again in case another process has replaced it.
        if (tree) return std::optional<Json>(std::move(*tree));
    } else {
        if (!spec.import_legacy) return std::optional<Json>{};
        struct stat info {};
        const auto legacy = store_legacy_path(spec.path);
        // Looking before locking means that a first start with neither file present creates no
        // folder and no lock file. lstat does not follow links, so a dangling link counts as
        // present.
        if (::lstat(legacy.c_str(), &info) != 0) {
            if (errno == ENOENT) return std::optional<Json>{};
            return Error::from_errno(errno, file_step("检查旧配置", "Checking the legacy settings file", legacy));
        }
    }
    // Held until the function returns. The _held load repeats every check, because what was seen
    // without the lock may be out of date.
    BRIVANTA_TRY(auto lock, lock_store_file(spec.path));
    return load_store_value_held(spec);
}

Result<std::string> encode_store_value(const StoreValueSpec& spec, const Json& value) {
    if (!value.is_object())
        return Error::bad_input({"配置必须序列化为 JSON 对象", "Settings must serialize to a JSON object"});
    Json document = Json::object();
    document["schema_version"] = spec.schema_version;
    for (const auto& [key, member] : value.items()) {
        // A member of this name in the value would otherwise overwrite the version set above.
        if (key != "schema_version") document[key] = member;
    }
    std::string text;
    try {
        // dump throws when a string is not valid UTF-8, which a value built in memory may contain;
        // the exception becomes an ordinary error here.
        text = document.dump(2);
    } catch (const Json::exception& error) {
        return Error::internal(fmt::format("配置编码失败：{}", error.what()));
    }
    text.push_back('\n');
    // Measured with the line feed included and against the limit the reader uses: a longer file
    // would be taken for damaged and set aside on the next load.
    if (text.size() > spec.max_bytes) return Error::budget({"配置内容过长", "The settings are too long"});
    return text;
}

Json keep_unknown_keys(Json written, const Json& stored, std::span<const std::string_view> known) {
    if (!written.is_object() || !stored.is_object()) return written;
    for (const auto& [key, value] : stored.items()) {
        // A known key missing from `written` stays out, so a member the record dropped does not
        // return. With known keys a and b, stored {"a":1,"b":2,"c":3} and written {"a":5} give
        // {"a":5,"c":3}. Only the top level is compared.
        if (std::find(known.begin(), known.end(), key) != known.end() || written.contains(key)) continue;
        written[key] = value;
    }
    return written;
}

Result<void> save_store_value(const StoreValueSpec& spec,
                              const std::function<Result<Json>(const std::optional<Json>&)>& make_value) {
    // Held to the end, so no other process that takes the lock can save between the load and the
    // write.
    BRIVANTA_TRY(auto lock, lock_store_file(spec.path));
    BRIVANTA_TRY(auto current, load_store_value_held(spec));
    // `current` is empty when there is no usable file, so make_value must cope with that. If it or
    // the encoding fails, the new value is not written.
    BRIVANTA_TRY(auto value, make_value(current));
    BRIVANTA_TRY(auto text, encode_store_value(spec, value));
    return write_store_text(spec.path, text);
}

}  // namespace brivanta::core
