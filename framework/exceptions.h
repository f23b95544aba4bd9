#pragma once
// The exceptions of the window and class library. Everything the host raises derives from
// Exception; the application's standard error display shows its message.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace framework {

// The base class: a message in the narrow (UTF-8) encoding, possibly empty.
class Exception : public std::exception {
public:
    explicit Exception(std::string message)
        : m_message(std::move(message)) {}
    const std::string& message() const { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// A failed control-hosting operation (activation, missing window).
class EOleError : public Exception {
public:
    using Exception::Exception;
};

// A component-layer call that failed with a status.
class EOleSysError : public EOleError {
public:
    EOleSysError(std::string message, std::int32_t status)
        : EOleError(std::move(message))
        , m_status(status) {}
    // The system's text for the status, or "OLE error %.8x" when it has none.
    explicit EOleSysError(std::int32_t status);
    std::int32_t status() const { return m_status; }

private:
    std::int32_t m_status;
};

// A failure the component described itself (its own message and source).
class EOleException : public EOleSysError {
public:
    EOleException(std::string message, std::int32_t status, std::string source = {})
        : EOleSysError(std::move(message), status)
        , m_source(std::move(source)) {}
    const std::string& source() const { return m_source; }

private:
    std::string m_source;
};

// An operation not allowed in the control's current state, such as focusing a hidden control.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A form stream that cannot be read or applied: the message says what and where.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A form that the binary format cannot hold.
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

// A form stream names a class that is not registered.
class EClassNotFound : public EReadError {
public:
    using EReadError::EReadError;
};

// A text form description that does not parse ("line L, column C: ...").
class EParserError : public Exception {
public:
    using Exception::Exception;
};

} // namespace framework
