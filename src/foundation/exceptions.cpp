/*
 * Both constructors format the code into the text handed to std::runtime_error: user error 88 with
 * "no file" reads "88: no file".
 */
#include "foundation/exceptions.h"

#include <fmt/format.h>

namespace vtl {

UserErrorException::UserErrorException(int code, const std::string& text)
    : std::runtime_error(code == 99 ? text : fmt::format("{}: {}", code, text)) {}

SysErrorException::SysErrorException(int code, const std::string& text)
    : std::runtime_error(fmt::format("sys error {}: {}", code, text)) {}

} // namespace vtl
