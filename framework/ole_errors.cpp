/*
 * Builds the message text an EOleSysError carries: the system's text for the status, or else eight
 * hexadecimal digits, so status 5 gives "OLE error 00000005".
 */
#include "framework/exceptions.h"
#include "platform/status.h"

#include <cstdio>

namespace framework {

namespace {

std::string describeStatus(std::int32_t status) {
    std::string text = platform::statusText(status);
    if (!text.empty()) return text;
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "OLE error %.8x", static_cast<std::uint32_t>(status));
    return fallback;
}

} // namespace

EOleSysError::EOleSysError(std::int32_t status)
    : EOleError(describeStatus(status))
    , m_status(status) {}

} // namespace framework
