// Runs arbitrary bytes as an action block under an instruction budget: no input may crash,
// hang or grow memory without bound.
#include "engine/avm1/machine.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    avm1::Machine::Options options;
    options.swfVersion = size > 0 && (data[0] & 1) ? 6 : 7;
    options.limits.instructionBudget = 20000;
    options.limits.timeoutSeconds = 2;
    options.limits.recursion = 64;
    avm1::Machine vm(options);
    std::span<const std::uint8_t> bytes(data, size);
    if (!bytes.empty()) bytes = bytes.subspan(1);
    (void)vm.run(bytes, nullptr);
    vm.collectGarbage();
    return 0;
}
