#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "core/bilingual_text.hpp"

namespace brivanta::core {

// What kind of fault an error reports; callers branch on this, users read the message.
// The numbers appear in failure records on disk: append only.
enum class ErrorKind : std::uint8_t {
    internal = 0,      // a broken promise inside our own code
    bad_input = 1,     // outside data that is wrong (file, clipboard, network, another process)
    unavailable = 2,   // a facility this machine or display does not offer
    io = 3,            // the operating system refused a file, socket or process operation
    busy = 4,          // held by someone else (a lock, a hotkey)
    not_found = 5,     // the thing named does not exist (a window that vanished, a missing file)
    budget = 6,        // an explicit limit was exceeded
    cancelled = 7,     // the caller's cancel token fired
    timeout = 8,       // a bounded wait ran out
};

const char* error_kind_name(ErrorKind kind);

class Error {
public:
    Error(ErrorKind kind, BilingualText message) : kind_(kind), message_(std::move(message)) {}

    // A message that exists in one language only (a library's own text, a diagnostic that
    // travels up unchanged): the one text fills both halves. The one way to build such an error;
    // the domain names below and in the areas (`ocr_error`, `render_error`, ...) call it.
    static Error untranslated(ErrorKind kind, std::string text) { return {kind, {text, text}}; }
    // A broken promise inside our own code; these messages are Chinese only.
    static Error internal(std::string zh) { return untranslated(ErrorKind::internal, std::move(zh)); }
    static Error bad_input(BilingualText text) { return {ErrorKind::bad_input, std::move(text)}; }
    static Error unavailable(BilingualText text) { return {ErrorKind::unavailable, std::move(text)}; }
    static Error io(BilingualText text) { return {ErrorKind::io, std::move(text)}; }
    static Error busy(BilingualText text) { return {ErrorKind::busy, std::move(text)}; }
    static Error not_found(BilingualText text) { return {ErrorKind::not_found, std::move(text)}; }
    static Error budget(BilingualText text) { return {ErrorKind::budget, std::move(text)}; }
    static Error cancelled();
    static Error timeout(BilingualText text) { return {ErrorKind::timeout, std::move(text)}; }

    // An `io` error for a failed system call: the message names what failed and carries strerror;
    // the errno stays in `detail()` for callers and records that need the number.
    static Error from_errno(int errno_value, const BilingualText& what);

    ErrorKind kind() const { return kind_; }
    const BilingualText& message() const { return message_; }

    // A number a caller branches on or records beyond the kind, set by the function that made
    // the error and documented there (the errno of `from_errno`); 0 when it carries none. Users
    // never see it: the message says the same in words.
    int detail() const { return detail_; }
    Error with_detail(int detail) && {
        detail_ = detail;
        return std::move(*this);
    }

    // Adds what the caller knows ("保存图片" / "saving the image") in front of both texts.
    Error with_context(const BilingualText& context) &&;

private:
    ErrorKind kind_;
    BilingualText message_;
    int detail_ = 0;
};

// Errors travel as values. A class rather than an alias so that [[nodiscard]] applies: with g++ 12
// a dropped `std::expected` would pass silently.
template <class T>
class [[nodiscard]] Result : public std::expected<T, Error> {
public:
    using std::expected<T, Error>::expected;
    Result(const std::expected<T, Error>& other) : std::expected<T, Error>(other) {}
    Result(std::expected<T, Error>&& other) : std::expected<T, Error>(std::move(other)) {}
    Result(Error error) : std::expected<T, Error>(std::unexpect, std::move(error)) {}
};

inline Result<void> ok() { return {}; }

}  // namespace brivanta::core

#define BRIVANTA_CONCAT_INNER(a, b) a##b
#define BRIVANTA_CONCAT(a, b) BRIVANTA_CONCAT_INNER(a, b)

// The one propagation idiom (libstdc++ 12 has no and_then):
//   BRIVANTA_TRY(auto image, decode(bytes));   // declares `image`, or returns the error
//   BRIVANTA_TRY_VOID(write_all(fd, data));    // returns the error of a Result<void>
#define BRIVANTA_TRY(declaration, expression)                                           \
    auto BRIVANTA_CONCAT(brivanta_try_, __LINE__) = (expression);                       \
    if (!BRIVANTA_CONCAT(brivanta_try_, __LINE__))                                      \
        return std::unexpected(std::move(BRIVANTA_CONCAT(brivanta_try_, __LINE__)).error()); \
    declaration = std::move(*BRIVANTA_CONCAT(brivanta_try_, __LINE__))

#define BRIVANTA_TRY_VOID(expression)                                                    \
    do {                                                                                 \
        auto brivanta_try_void = (expression);                                           \
        if (!brivanta_try_void) return std::unexpected(std::move(brivanta_try_void).error()); \
    } while (false)
