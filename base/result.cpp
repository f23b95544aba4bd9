/*
 * Packs a message, moved instead of copied, and its optional offset into an Error.
 */
#include "base/result.h"

namespace engine {

Error makeError(std::string message, std::optional<std::size_t> offset)
{
    return Error{std::move(message), offset};
}

} // namespace engine
