/*
 * Brings pin images and originals that the database names but the workspace lacks over from the
 * workspace folders of former product folders. The pass reads the pending records, resolves every
 * name to a target and an already opened source, checks the total size, and only then copies. The
 * marker row is written last, so a pass that fails earlier is still pending and runs again.
 * Sources stay open from lookup to copy, so the bytes copied come from the same file that was
 * checked. The pass itself takes no lock; its caller holds it, or enters through the variant that
 * probes first and then locks.
 */
#include "pin/workspace/asset_relocation.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <string>
#include <system_error>

#include "core/data_directory.hpp"
#include "core/file_io/atomic_write.hpp"
#include "core/file_io/unique_fd.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_tables.hpp"
#include "pin/workspace/workspace_lock.hpp"
#include "pin/workspace/workspace_rows.hpp"

namespace brivanta::pin {
namespace {

namespace fs = std::filesystem;

// Files are compared and copied in blocks of this size, so memory use does not grow with the
// asset.
constexpr std::size_t kBlockBytes = 65'536;
constexpr std::string_view kPinWorkspaceFolder = "pin-workspace";

// Two folders are the same when their canonical forms (the path itself where there is none yet)
// agree. Linux names are case-sensitive, so letters are compared as they are.
std::string comparison_form(const fs::path& path) {
    // weakly_canonical resolves links in the part of the path that exists and accepts a missing
    // tail. If it fails, the path as given is compared instead, so the caller gets an answer
    // either way.
    std::error_code error;
    fs::path form = fs::weakly_canonical(path, error);
    if (error) form = path;
    std::string text = form.lexically_normal().string();
    // "/data/pin-workspace/" and "/data/pin-workspace" must compare equal. The size test keeps "/"
    // from becoming an empty string.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// lstat does not follow links, so a link under the database name counts as present whatever it
// points at. Any lstat failure counts as absent.
bool database_present(const fs::path& root) {
    struct stat info {};
    return ::lstat((root / kLibraryDatabaseName).c_str(), &info) == 0;
}

core::Result<void> add_bytes(std::uint64_t& total, std::uint64_t bytes) {
    // Compares with the room left before adding, because an unsigned sum would wrap round to a
    // small number and pass the later limit check. On failure the total keeps its old value.
    if (total > UINT64_MAX - bytes) return std::unexpected(workspace_fault("贴图资源容量统计溢出"));
    total += bytes;
    return {};
}

// Present with its size, or absent. Anything but a plain file stops the pass, so a link planted in
// a former folder never makes the workspace read what it points at.
core::Result<std::optional<std::uint64_t>> probe_relocation_asset(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        // ENOTDIR means that some parent on the way is not a folder, so the asset cannot be there
        // either. Both codes are an ordinary "absent", which lets the search go on to the next
        // former root; other errors end the pass.
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        return std::unexpected(core::Error::from_errno(
            errno, {"读取贴图资源信息", "reading the pin asset's information"}));
    }
    if (!S_ISREG(info.st_mode))
        return std::unexpected(workspace_fault("贴图资源不是本地普通文件，补齐已停止"));
    return static_cast<std::uint64_t>(info.st_size);
}

// The open folder keeps its files' place while they are read or written: a folder swapped for a
// link on the way is refused.
core::Result<core::UniqueFd> open_relocation_folder(const fs::path& folder) {
    core::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd) return fd;
    // These codes say that the last part of the path is a link or no folder, which gets its own
    // message; other failures keep their errno text.
    if (errno == ELOOP || errno == ENOTDIR)
        return std::unexpected(workspace_fault("贴图资源目录不可安全读取，补齐已停止"));
    return std::unexpected(
        core::Error::from_errno(errno, {"打开贴图资源目录", "opening the pin asset folder"}));
}

// Reads up to `length` bytes at `offset`, fewer only at the end of the file.
core::Result<std::size_t> read_at(int fd, std::uint8_t* buffer, std::size_t length,
                                  std::uint64_t offset) {
    // pread takes an explicit offset and leaves the descriptor's position alone, so a source that
    // was read for comparison can be read again from byte 0 for the copy.
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got =
            ::pread(fd, buffer + done, length - done, static_cast<off_t>(offset + done));
        // A signal that interrupts the read before any data arrived is no failure; the same range
        // is asked for again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            return std::unexpected(
                core::Error::from_errno(errno, {"读取旧贴图资源", "reading the former pin asset"}));
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// A former asset opened for copying, with its folder.
struct FormerAsset {
    // Both descriptors are owned here and close with the struct, so an entry has to live until its
    // copy is done.
    core::UniqueFd folder;
    core::UniqueFd file;
    std::uint64_t size = 0;
};

core::Result<FormerAsset> open_former_asset(const fs::path& path, std::uint64_t probed_size) {
    // The limit is inclusive and applies to one file here: 268435455 bytes pass, 268435456 do not.
    // The sum over all assets is checked later, before the first copy.
    if (probed_size > kMaxRelocatedAssetBytes)
        return std::unexpected(workspace_fault("旧贴图资源超过工作区容量限制"));
    if (!path.has_parent_path() || !path.has_filename())
        return std::unexpected(workspace_fault("旧贴图资源没有父目录"));
    FormerAsset asset;
    asset.size = probed_size;
    BRIVANTA_TRY(asset.folder, open_relocation_folder(path.parent_path()));
    // Non-blocking, so a FIFO put there after the probe cannot hang the open.
    asset.file = core::UniqueFd(::openat(asset.folder.get(), path.filename().c_str(),
                                         O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    const auto changed = [] {
        return std::unexpected(workspace_fault("旧贴图资源在读取前改变，补齐已停止"));
    };
    if (!asset.file) {
        // The probe saw a plain file a moment ago, so a missing name or a link now means that it
        // was replaced in between.
        if (errno == ENOENT || errno == ELOOP) return changed();
        return std::unexpected(
            core::Error::from_errno(errno, {"打开旧贴图资源", "opening the former pin asset"}));
    }
    struct stat info {};
    if (::fstat(asset.file.get(), &info) != 0)
        return std::unexpected(core::Error::from_errno(
            errno, {"读取旧贴图资源信息", "reading the former pin asset's information"}));
    // fstat asks about the opened file and not the path, so the answer holds for the bytes that
    // will be read. The size must equal the probed one because the total and the copy loop both
    // rely on it.
    if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) != probed_size)
        return changed();
    return asset;
}

// The caller has already found both sizes equal to `size`. For 100000 bytes the blocks are 65536
// and 34464 long; for 0 bytes nothing is read and the files count as equal. A short read, from a
// file that shrank meanwhile, counts as a difference, while a read error is passed on.
core::Result<bool> same_bytes(int first, int second, std::uint64_t size) {
    std::vector<std::uint8_t> a(kBlockBytes), b(kBlockBytes);
    for (std::uint64_t offset = 0; offset < size; offset += kBlockBytes) {
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, size - offset));
        BRIVANTA_TRY(const std::size_t got_a, read_at(first, a.data(), length, offset));
        BRIVANTA_TRY(const std::size_t got_b, read_at(second, b.data(), length, offset));
        if (got_a != length || got_b != length ||
            !std::equal(a.data(), a.data() + length, b.data()))
            return false;
    }
    return true;
}

// The copy of `name` the former roots agree on: the first root that has it, after every later
// root that has it too proved to hold the same bytes.
core::Result<std::optional<FormerAsset>> find_former_asset(std::span<const fs::path> former_roots,
                                                           std::string_view name) {
    // Each later copy is compared with the first one only; if all equal the first, they equal each
    // other. A later copy is closed at the end of its turn, so just the first stays open.
    std::optional<FormerAsset> candidate;
    for (const auto& former_root : former_roots) {
        BRIVANTA_TRY(const auto path, workspace_asset_path(former_root, name));
        BRIVANTA_TRY(const auto size, probe_relocation_asset(path));
        if (!size) continue;
        BRIVANTA_TRY(auto asset, open_former_asset(path, *size));
        if (!candidate) {
            candidate = std::move(asset);
            continue;
        }
        bool same = false;
        // Different sizes settle the matter without reading any content; `same` then stays false.
        if (candidate->size == asset.size) {
            BRIVANTA_TRY(const bool equal,
                         same_bytes(candidate->file.get(), asset.file.get(), asset.size));
            same = equal;
        }
        // There is no rule for choosing between two different files of one name, so the whole pass
        // stops. This happens while names are still being resolved, before anything has been
        // copied.
        if (!same)
            return std::unexpected(core::Error::bad_input(
                {"曾用品牌目录中存在不同的同名贴图资源：" + std::string(name),
                 "Conflicting pin assets in previous data folders: " + std::string(name)}));
    }
    return candidate;
}

// One copy still to be made: the target was absent when probed, and the source is already open and
// checked.
struct RelocationEntry {
    fs::path target;
    FormerAsset source;
};

// Stages the copy in the target's folder, checks its length and publishes it under the target name
// without replacing anything; the staged file is removed on every failure.
core::Result<void> copy_relocation_entry(const RelocationEntry& entry) {
    const auto parent = entry.target.parent_path();
    if (parent.empty()) return std::unexpected(workspace_fault("贴图资源没有父目录"));
    // The folder has to exist before it can be opened; the open then refuses a link in its place
    // before anything is staged there.
    BRIVANTA_TRY_VOID(core::ensure_private_directory(parent));
    BRIVANTA_TRY(const auto folder, open_relocation_folder(parent));

    BRIVANTA_TRY(auto staged, core::create_save_temp_file(
                                  entry.target, {.prefix = kRelocationTempPrefix, .access = core::FileAccess::OwnerOnly}));
    std::vector<std::uint8_t> block(kBlockBytes);
    std::uint64_t copied = 0;
    // One byte more than expected is asked for, so a file that grew meanwhile is noticed.
    while (copied <= entry.source.size) {
        // For a source of 65536 bytes the first read asks for 65536 and the second for 1. If the
        // second gets nothing, the copy is complete; if it gets a byte, `copied` becomes 65537,
        // the loop ends and the check below refuses the file.
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(kBlockBytes, entry.source.size + 1 - copied));
        BRIVANTA_TRY(const std::size_t got,
                     read_at(entry.source.file.get(), block.data(), want, copied));
        if (got == 0) break;
        BRIVANTA_TRY_VOID(staged.write_all(std::span(block.data(), got)));
        copied += got;
    }
    // Catches a source that shrank as well as one that grew. The staged file has not been
    // published yet, so no partial asset appears under the final name.
    if (copied != entry.source.size)
        return std::unexpected(workspace_fault("旧贴图资源在补齐期间改变，未发布副本"));
    // The data is flushed before the move, so the final name does not appear ahead of its
    // contents.
    BRIVANTA_TRY_VOID(staged.sync());
    struct stat info {};
    if (::fstat(staged.descriptor(), &info) != 0 ||
        static_cast<std::uint64_t>(info.st_size) != entry.source.size)
        return std::unexpected(workspace_fault("补齐贴图资源的长度校验失败"));
    // A target that turned up since the probe is kept, and the move ends in an error instead of
    // overwriting it.
    BRIVANTA_TRY(const bool moved,
                 core::move_temp_into_place(std::move(staged), entry.target,
                                            core::ReplaceExisting::Forbid, core::CancelToken{}));
    (void)moved; // no cancel token: always moved or an error
    return {};
}

// The last step of a pass. Once the row is there, later passes find nothing pending, so it may be
// written only after every copy has succeeded.
core::Result<void> record_relocation_marker(const fs::path& root) {
    // Asked before the open, because the marker belongs only in the database whose records were
    // just worked through.
    if (!database_present(root))
        return std::unexpected(workspace_fault("贴图库在资源补齐期间消失"));
    BRIVANTA_TRY(auto database, LibraryDatabase::open(root));
    BRIVANTA_TRY(const bool ready, check_pin_schema_version(database));
    if (!ready) return std::unexpected(workspace_fault("贴图库尚未完成导入，资源补齐未确认"));
    // Creating the table and adding the row share one write transaction, so both become visible
    // together or not at all.
    BRIVANTA_TRY(auto transaction, Transaction::begin(database, TransactionMode::write));
    BRIVANTA_TRY_VOID(database.execute(
        "CREATE TABLE IF NOT EXISTS pin_asset_relocations(root_name TEXT PRIMARY KEY)"));
    // root_name is the primary key, so a marker that is already recorded leaves the insert without
    // effect and without an error.
    BRIVANTA_TRY(
        auto insert,
        database.prepare("INSERT OR IGNORE INTO pin_asset_relocations(root_name) VALUES(?1)"));
    BRIVANTA_TRY_VOID(insert.bind(1, kRelocationMarker).run());
    return transaction.commit();
}

} // namespace

std::vector<fs::path> former_pin_workspace_roots(const fs::path& root,
                                                 const std::optional<fs::path>& data_base) {
    if (!data_base) return {};
    const std::string workspace = comparison_form(root);
    // Only the default workspace takes over former assets. A root anywhere else gets an empty
    // list, which makes the pass a no-op.
    if (workspace != comparison_form(*data_base / core::kProductFolder / kPinWorkspaceFolder))
        return {};
    std::vector<fs::path> roots;
    for (const std::string_view name : core::kFormerProductFolders) {
        auto former = *data_base / name / kPinWorkspaceFolder;
        // A former folder that is a link to the present workspace has the same canonical form; it
        // is left out so that the workspace is not searched as its own source.
        if (comparison_form(former) != workspace) roots.push_back(std::move(former));
    }
    return roots;
}

std::vector<fs::path> former_pin_workspace_roots(const fs::path& root) {
    return former_pin_workspace_roots(root, core::process_default_data_base());
}

// The table must exist, or preparing the query fails; the probe below looks it up in sqlite_schema
// first. EXISTS answers one row holding 0 or 1, so the value has to be read as well as the row.
core::Result<bool> relocation_recorded(Transaction& transaction, std::string_view root_name) {
    BRIVANTA_TRY(auto query,
                 transaction.database().prepare(
                     "SELECT EXISTS(SELECT 1 FROM pin_asset_relocations WHERE root_name=?1)"));
    query.bind(1, root_name);
    BRIVANTA_TRY(const bool row, query.step());
    return row && query.column_int(0) != 0;
}

// An empty list is not the same as none: a database without pins is still pending, and the pass
// then copies nothing but records the marker.
core::Result<std::optional<std::vector<WirePin>>>
load_pending_relocation_summaries(const fs::path& root) {
    BRIVANTA_TRY(auto opened, LibraryDatabase::open_readonly(root));
    if (!opened) return std::nullopt;
    LibraryDatabase& database = *opened;
    BRIVANTA_TRY(const bool ready, check_pin_schema_version(database));
    if (!ready) return std::nullopt;
    BRIVANTA_TRY(auto transaction, Transaction::begin(database, TransactionMode::read));
    // The table is created only when a pass completes, so its absence means "still pending" and
    // not an error.
    BRIVANTA_TRY(auto table, database.prepare(
                                 "SELECT EXISTS(SELECT 1 FROM sqlite_schema WHERE type='table' AND "
                                 "name='pin_asset_relocations')"));
    BRIVANTA_TRY(const bool row, table.step());
    if (row && table.column_int(0) != 0) {
        BRIVANTA_TRY(const bool done, relocation_recorded(transaction, kRelocationMarker));
        if (done) return std::nullopt;
    }
    // The pass needs just the file names of each pin, so the documents are not loaded.
    BRIVANTA_TRY(auto rows, load_pin_workspace_rows(transaction, WithDocuments::no));
    BRIVANTA_TRY_VOID(transaction.commit());
    return std::move(rows.workspace.pins);
}

core::Result<void> relocate_pin_assets(const fs::path& root,
                                       std::span<const fs::path> former_roots) {
    // Without former roots no marker is written, so the question stays open should such roots
    // apply later.
    if (former_roots.empty()) return {};
    BRIVANTA_TRY(const auto pending, load_pending_relocation_summaries(root));
    if (!pending) return {};

    // A name shared by several pins, or by image and original, is handled once. Otherwise its size
    // would be counted twice and the second copy would meet the target the first had just
    // published.
    std::set<std::string, std::less<>> seen;
    std::vector<RelocationEntry> entries;
    std::uint64_t total = 0;
    for (const auto& pin : *pending) {
        for (const auto* name : {&pin.image_file, &pin.original_file}) {
            if (!*name || !seen.insert(**name).second) continue;
            BRIVANTA_TRY(auto target, workspace_asset_path(root, **name));
            BRIVANTA_TRY(const auto present, probe_relocation_asset(target));
            // Files already in place count towards the total too, since the limit is on what the
            // workspace holds afterwards.
            if (present) {
                BRIVANTA_TRY_VOID(add_bytes(total, *present));
                continue;
            }
            BRIVANTA_TRY(auto source, find_former_asset(former_roots, **name));
            // Such a gap does not hold back the marker, so a later pass will not search for this
            // name again.
            if (!source) continue; // found nowhere: the asset stays missing
            BRIVANTA_TRY_VOID(add_bytes(total, source->size));
            entries.push_back({std::move(target), std::move(*source)});
        }
    }
    // With 200000000 bytes present, up to 68435455 more may be copied. A workspace that needs no
    // copies is accepted whatever its size, because the pass would add nothing to it.
    if (!entries.empty() && total > kMaxRelocatedAssetBytes)
        return std::unexpected(workspace_fault("补齐贴图资源会超过工作区容量限制"));
    // The first failure ends the pass without a marker. Copies published before it stay, and the
    // next pass finds them present and goes on with the rest.
    for (const auto& entry : entries)
        BRIVANTA_TRY_VOID(copy_relocation_entry(entry));
    return record_relocation_marker(root);
}

core::Result<void> relocate_pin_assets(const fs::path& root) {
    const auto roots = former_pin_workspace_roots(root);
    return relocate_pin_assets(root, roots);
}

// Having nothing to do also answers true; only an error answers false.
bool relocate_pin_assets_or_report(const fs::path& root) {
    auto relocated = relocate_pin_assets(root);
    if (relocated) return true;
    std::fprintf(stderr, "Pin workspace asset reconciliation deferred: %s\n",
                 relocated.error().message().en.c_str());
    return false;
}

core::Result<void> relocate_pin_assets_if_pending(const fs::path& root) {
    if (former_pin_workspace_roots(root).empty()) return {};
    BRIVANTA_TRY(const auto pending, load_pending_relocation_summaries(root));
    if (!pending) return {};
    // The lock is held until the function returns. The probe above ran without it, so the pass
    // probes again under the lock and does nothing if another process finished in between.
    BRIVANTA_TRY(const auto lock, lock_pin_workspace(root, MigrateLayout::no));
    return relocate_pin_assets(root);
}

} // namespace brivanta::pin
