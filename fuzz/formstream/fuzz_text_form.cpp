// Feeds arbitrary text to the form text parser. Bad text may only raise EParserError; a form that
// parses must print and parse back equal, and, when the binary format can hold it, write and read
// back equal.

#include "framework/exceptions.h"
#include "framework/formstream/binary_reader.h"
#include "framework/formstream/binary_writer.h"
#include "framework/formstream/text_form.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

using namespace framework::formstream;

std::optional<FormObject> tryParse(std::string_view text) {
    try {
        return parseFormText(text);
    } catch (const framework::EParserError&) {
        return std::nullopt;
    }
}

void checkBinaryRoundTrip(const FormObject& form) {
    std::vector<std::uint8_t> written;
    try {
        written = writeFormStream(form);
    } catch (const framework::EWriteError&) {
        return; // text can hold names and strings longer than the binary format allows
    }
    try {
        if (readFormStream(written.data(), written.size()) != form) std::abort();
    } catch (const framework::EReadError&) {
        std::abort(); // what the writer wrote must read
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<FormObject> form =
        tryParse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!form) return 0;

    const std::optional<FormObject> printed = tryParse(printFormText(*form));
    if (!printed || *printed != *form) std::abort();
    checkBinaryRoundTrip(*form);
    return 0;
}
