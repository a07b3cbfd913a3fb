#pragma once

#include <string>

namespace brivanta::recording {

// Why an interrupted recording could not be copied out of its staging folder: a short code such
// as "invalid_recovery_copy_source", "copied_byte_count_mismatch" or "copy_staging_failed", and
// the message that explains it.
struct RecoveryCopyError {
    std::string code;
    std::string message;
};


// "<code>: <message>".
std::string recovery_copy_error_text(const RecoveryCopyError& error);

} // namespace brivanta::recording
