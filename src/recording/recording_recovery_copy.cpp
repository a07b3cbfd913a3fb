#include "recording/recording_recovery_copy.hpp"

namespace brivanta::recording {


std::string recovery_copy_error_text(const RecoveryCopyError& error) {
    return error.code + ": " + error.message;
}

}  // namespace brivanta::recording
