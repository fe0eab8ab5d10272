#pragma once
// The program's two exception classes. The code is part of the message text only.
#include <stdexcept>
#include <string>

namespace vtl {

// A condition the user can correct; shown on the red error line, the program goes on.
// The message is "{code}: {text}", or the text alone for code 99.
class UserErrorException : public std::runtime_error {
public:
    UserErrorException(int code, const std::string& text);
};

// A failure of the system or of received data. The message is "sys error {code}: {text}".
class SysErrorException : public std::runtime_error {
public:
    SysErrorException(int code, const std::string& text);
};

} // namespace vtl
