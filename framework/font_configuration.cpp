#include "framework/font_configuration.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace framework {

std::jthread preloadFontConfiguration() {
    // FcInit loads the default configuration once per process and publishes it atomically; a
    // later call, the toolkit's included, returns at once.
    try {
        return std::jthread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: the toolkit reads the configuration when it first needs it.
        return {};
    }
}

} // namespace framework
