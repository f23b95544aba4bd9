// Feeds arbitrary bytes to the settings block reader; a block that reads must write back to the
// very same bytes, since the format has one encoding for every value it holds.

#include "controldata/reader.h"
#include "controldata/writer.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto block = controldata::readBlock(data, size);
    if (!block) return 0;
    const std::vector<std::uint8_t> written = controldata::writeBlock(*block);
    if (written != std::vector<std::uint8_t>(data, data + size)) std::abort();
    auto again = controldata::readBlock(written.data(), written.size());
    if (!again || *again != *block) std::abort();
    return 0;
}
