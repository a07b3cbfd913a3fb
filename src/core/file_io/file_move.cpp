#include "core/file_io/file_move.hpp"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace brivanta::core {

namespace {

// 0, or the errno of the failure (EEXIST when something is at `to`). renameat2 is refused by some
// file systems (EINVAL); link + unlink gives the same no-replace guarantee there.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

}  // namespace

Result<void> move_file(const std::filesystem::path& from, const std::filesystem::path& to,
                       ReplaceExisting replace, const BilingualText& what) {
    if (replace == ReplaceExisting::Allow) {
        if (::rename(from.c_str(), to.c_str()) != 0) return Error::from_errno(errno, what);
        return ok();
    }
    if (const int reason = rename_no_replace(from, to); reason != 0)
        return Error::from_errno(reason, what);
    return ok();
}

Result<std::filesystem::path> move_to_fresh_name(const std::filesystem::path& from,
                                                 const FreshName& naming) {
    for (int attempt = 0;; ++attempt) {
        auto to = naming.candidate(attempt);
        const int reason = rename_no_replace(from, to);
        if (reason == 0) return to;
        if (reason == EEXIST && attempt + 1 < naming.attempts) continue;
        auto failed = Error::from_errno(reason, naming.what);
        if (reason != EEXIST) return failed;
        // Every name tried was taken: `busy`, so a caller can tell this apart from a refused move.
        return Error(ErrorKind::busy, failed.message());
    }
}

}  // namespace brivanta::core
