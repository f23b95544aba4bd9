// Feeds arbitrary bytes to the binary form reader. Bad input may only raise EReadError; a form
// that reads must write, read back and write again to the same bytes, and print as text.

#include "framework/exceptions.h"
#include "framework/formstream/binary_reader.h"
#include "framework/formstream/binary_writer.h"
#include "framework/formstream/text_form.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

using namespace framework::formstream;

std::optional<FormObject> tryRead(const std::uint8_t* data, std::size_t size) {
    try {
        return readFormStream(data, size);
    } catch (const framework::EReadError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<FormObject> form = tryRead(data, size);
    if (!form) return 0;
    (void)printFormText(*form);

    // Bytes rather than forms are compared: a NaN read from the stream never equals itself.
    const std::vector<std::uint8_t> written = writeFormStream(*form);
    const std::optional<FormObject> again = tryRead(written.data(), written.size());
    if (!again) std::abort(); // what the writer wrote must read
    if (writeFormStream(*again) != written) std::abort();
    return 0;
}
