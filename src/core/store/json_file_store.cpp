#include "core/store/json_file_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/data_directory.hpp"
#include "core/json/utf8.hpp"

namespace brivanta::core {
namespace {

constexpr int kLockAttempts = 20;
constexpr auto kLockRetryPause = std::chrono::milliseconds(15);
constexpr int kBackupAttempts = 8;

std::atomic<std::uint64_t> backup_counter{0};
std::atomic<std::uint64_t> temporary_counter{0};

// Closes a descriptor when dropped.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::uint64_t unix_time_ns() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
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

Error file_error(int errno_value, std::string_view what_zh, std::string_view what_en,
                 const std::filesystem::path& path) {
    return Error::from_errno(errno_value, {fmt::format("{}“{}”", what_zh, path.string()),
                                           fmt::format("{} \"{}\"", what_en, path.string())});
}

// The folder of a store is private to its user: created 0700, refused when it is a link or
// belongs to someone else.
Result<void> ensure_store_folder(const std::filesystem::path& path) {
    const auto parent = path.parent_path();
    if (parent.empty()) return ok();
    return ensure_private_directory(parent);
}

Result<void> write_all(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return file_error(errno, "写入", "Writing", path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return ok();
}

void sync_folder(const std::filesystem::path& path) {
    const auto parent = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    Fd folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
}

// Settings documents nest a few levels; copying, merging and freeing a tree recurse once per level,
// so a damaged file nested thousands deep must be refused before it becomes a tree.
constexpr std::size_t kMaxNesting = 256;

bool nests_too_deeply(std::string_view text) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

std::string_view skip_byte_order_marks(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    while (text.starts_with(kBom)) text.remove_prefix(kBom.size());
    return text;
}

// The lenient pass: the tree is the defaults; each leaf of the document is tried in, and kept when
// the whole record still decodes. `path` names the object of the tree being worked on.
void merge_store_leaves(Json& tree, std::vector<std::string>& path, const Json& document,
                        const std::function<bool(const Json&)>& decodes) {
    for (const auto& [key, value] : document.items()) {
        Json* level = &tree;
        for (const auto& part : path) {
            if (!level->is_object() || !level->contains(part)) return;
            level = &(*level)[part];
        }
        if (!level->is_object()) return;
        if (value.is_object() && level->contains(key) && (*level)[key].is_object()) {
            path.push_back(key);
            merge_store_leaves(tree, path, value, decodes);
            path.pop_back();
            continue;
        }
        std::optional<Json> previous;
        if (level->contains(key)) previous = (*level)[key];
        (*level)[key] = value;
        if (decodes(tree)) continue;
        // Undo. `level` may have moved if the tree reallocated; find it again.
        Json* again = &tree;
        for (const auto& part : path) again = &(*again)[part];
        if (previous) (*again)[key] = std::move(*previous);
        else again->erase(key);
    }
}

Result<std::optional<std::string>> read_store_file_impl(const std::filesystem::path& path, std::uint64_t max_bytes,
                                                        bool lock_held, const SetAsideReport& report) {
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
    if (report) report(path, second.reason, backup);
    return std::optional<std::string>{};
}

}  // namespace

std::filesystem::path store_lock_path(const std::filesystem::path& path) {
    return with_extension(path, "ini.lock");
}

std::filesystem::path store_legacy_path(const std::filesystem::path& path) {
    return with_extension(path, "ini");
}

std::filesystem::path imported_legacy_path(const std::filesystem::path& legacy) {
    return with_extension(legacy, "ini.bak");
}

Result<CappedText> read_capped_text(const std::filesystem::path& path, std::uint64_t max_bytes) {
    // O_NONBLOCK so that a FIFO planted at the path cannot hang the open; O_NOFOLLOW refuses links.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) return CappedText{CappedKind::absent, {}, {}};
        return file_error(errno, "打开配置", "Opening the settings file", path);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return file_error(errno, "读取配置", "Reading the settings file", path);
    if (!S_ISREG(info.st_mode)) {
        return Error::bad_input({fmt::format("配置“{}”不是普通文件", path.string()),
                                 fmt::format("The settings file \"{}\" is not a regular file", path.string())});
    }
    const std::uint64_t limit =
        max_bytes == std::numeric_limits<std::uint64_t>::max() ? max_bytes : max_bytes + 1;
    std::string text;
    char buffer[16384];
    while (text.size() < limit) {
        const std::uint64_t want = std::min<std::uint64_t>(sizeof buffer, limit - text.size());
        const ssize_t got = ::read(fd.get(), buffer, static_cast<std::size_t>(want));
        if (got < 0) {
            if (errno == EINTR) continue;
            return file_error(errno, "读取配置", "Reading the settings file", path);
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (text.size() > max_bytes) return CappedText{CappedKind::damaged, {}, {"文件过长", "file is too large"}};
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
    std::optional<std::filesystem::path> backup;
    for (int attempt = 0; attempt < kBackupAttempts && !backup; ++attempt) {
        const auto candidate = path.parent_path() /
            fmt::format("{}.corrupt-{}-{}-{}.bak", path.filename().string(), now, ::getpid(),
                        backup_counter.fetch_add(1));
        Fd reserved(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (reserved.get() >= 0) backup = candidate;
        else if (errno != EEXIST) return file_error(errno, "创建配置备份", "Creating the settings backup", candidate);
    }
    if (!backup) {
        return Error::io({"无法预留配置备份文件名", "Could not reserve a settings backup filename"});
    }
    if (::rename(path.c_str(), backup->c_str()) != 0) {
        const int saved = errno;
        ::unlink(backup->c_str());
        return file_error(saved, "备份损坏的配置", "Backing up the damaged settings file", path);
    }
    return *backup;
}

StoreLock::StoreLock(StoreLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
}

Result<StoreLock> lock_store_file(const std::filesystem::path& path) {
    BRIVANTA_TRY_VOID(ensure_store_folder(path));
    const auto lock_path = store_lock_path(path);
    // flock locks belong to the open file description, so a second open in this very process
    // conflicts like another process would: the lock is not re-entrant, as callers expect.
    Fd fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) return file_error(errno, "打开配置锁", "Opening the settings lock", lock_path);
    for (int attempt = 1;; ++attempt) {
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return StoreLock(fd.release());
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return file_error(errno, "锁定配置", "Locking the settings", lock_path);
        if (attempt == kLockAttempts) break;
        std::this_thread::sleep_for(kLockRetryPause);
    }
    return Error::busy({"配置正被另一个 Lumetra 进程使用，请稍后重试",
                        "Settings are in use by another Lumetra process; try again shortly"});
}

// FIXME: the one atomic write of core/file_io is landing beside this store; until it has, the
// store keeps its own writer here, in this one function, and switches over in one place.
Result<void> write_store_text(const std::filesystem::path& path, std::string_view bytes) {
    BRIVANTA_TRY_VOID(ensure_store_folder(path));
    const auto temporary = with_extension(
        path, fmt::format("json-{}-{}-{}.tmp", ::getpid(), unix_time_ns(), temporary_counter.fetch_add(1)));
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) return file_error(errno, "创建临时文件", "Creating the temporary file", temporary);
    auto written = write_all(fd.get(), bytes, temporary);
    if (written && ::fsync(fd.get()) != 0) written = file_error(errno, "写入", "Flushing", temporary);
    ::close(fd.release());
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0)
        written = file_error(errno, "替换配置", "Replacing the settings file", path);
    if (!written) {
        ::unlink(temporary.c_str());
        return written;
    }
    sync_folder(path);
    return ok();
}

std::expected<Json, BilingualText> parse_store_document(std::string_view text) {
    text = skip_byte_order_marks(text);
    if (nests_too_deeply(text)) return std::unexpected(BilingualText{"嵌套层级过深", "nested too deeply"});
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception& error) {
        return std::unexpected(BilingualText{error.what(), error.what()});
    }
    if (!document.is_object())
        return std::unexpected(BilingualText{"顶层不是对象", "the top level is not an object"});
    document.erase("schema_version");
    return document;
}

void merge_json_value(Json& target, const Json& patch) {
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

Json decode_over_defaults(const Json& document, const Json& defaults, const std::function<bool(const Json&)>& decodes) {
    Json strict = defaults;
    merge_json_value(strict, document);
    if (decodes(strict)) return strict;
    Json tree = defaults;
    std::vector<std::string> path;
    merge_store_leaves(tree, path, document, decodes);
    return tree;
}

std::expected<Json, BilingualText> decode_store_value(std::string_view text, const StoreValueSpec& spec) {
    auto document = parse_store_document(text);
    if (!document) return std::unexpected(std::move(document).error());
    auto defaults = spec.defaults_value();
    if (!defaults || !defaults->is_object()) return defaults ? *defaults : Json::object();
    return decode_over_defaults(*document, *defaults, spec.decodes);
}

Result<std::optional<Json>> load_store_value_held(const StoreValueSpec& spec) {
    BRIVANTA_TRY(auto text, read_store_file_held(spec.path, spec.max_bytes, spec.report_set_aside));
    if (text) {
        auto tree = decode_store_value(*text, spec);
        if (tree) return std::optional<Json>(std::move(*tree));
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
    BRIVANTA_TRY_VOID(write_store_text(spec.path, encoded));
    const auto done = imported_legacy_path(legacy);
    if (::rename(legacy.c_str(), done.c_str()) != 0) {
        const auto error = Error::from_errno(errno, {"重命名", "Renaming"});
        std::fprintf(stderr, "Could not rename %s: %s\n", legacy.c_str(), error.message().en.c_str());
    } else if (spec.after_legacy_import) {
        spec.after_legacy_import(done, imported);
    }
    return std::optional<Json>(std::move(imported));
}

Result<std::optional<Json>> load_store_value(const StoreValueSpec& spec) {
    BRIVANTA_TRY(auto text, read_store_file(spec.path, spec.max_bytes, spec.report_set_aside));
    if (text) {
        auto tree = decode_store_value(*text, spec);
        if (tree) return std::optional<Json>(std::move(*tree));
    } else {
        if (!spec.import_legacy) return std::optional<Json>{};
        struct stat info {};
        const auto legacy = store_legacy_path(spec.path);
        if (::lstat(legacy.c_str(), &info) != 0) {
            if (errno == ENOENT) return std::optional<Json>{};
            return file_error(errno, "检查旧配置", "Checking the legacy settings file", legacy);
        }
    }
    BRIVANTA_TRY(auto lock, lock_store_file(spec.path));
    return load_store_value_held(spec);
}

Result<std::string> encode_store_value(const StoreValueSpec& spec, const Json& value) {
    if (!value.is_object())
        return Error::bad_input({"配置必须序列化为 JSON 对象", "Settings must serialize to a JSON object"});
    Json document = Json::object();
    document["schema_version"] = spec.schema_version;
    for (const auto& [key, member] : value.items()) {
        if (key != "schema_version") document[key] = member;
    }
    std::string text;
    try {
        text = document.dump(2);
    } catch (const Json::exception& error) {
        return Error::internal(fmt::format("配置编码失败：{}", error.what()));
    }
    text.push_back('\n');
    if (text.size() > spec.max_bytes) return Error::budget({"配置内容过长", "The settings are too long"});
    return text;
}

Json keep_unknown_keys(Json written, const Json& stored, std::span<const std::string_view> known) {
    if (!written.is_object() || !stored.is_object()) return written;
    for (const auto& [key, value] : stored.items()) {
        if (std::find(known.begin(), known.end(), key) != known.end() || written.contains(key)) continue;
        written[key] = value;
    }
    return written;
}

Result<void> save_store_value(const StoreValueSpec& spec,
                              const std::function<Result<Json>(const std::optional<Json>&)>& make_value) {
    BRIVANTA_TRY(auto lock, lock_store_file(spec.path));
    BRIVANTA_TRY(auto current, load_store_value_held(spec));
    BRIVANTA_TRY(auto value, make_value(current));
    BRIVANTA_TRY(auto text, encode_store_value(spec, value));
    return write_store_text(spec.path, text);
}

}  // namespace brivanta::core
