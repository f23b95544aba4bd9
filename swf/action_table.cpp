/*
 * Expands the action list at compile time into a 256-slot array, so both lookups index it directly
 * with any code byte.
 */
#include "swf/action_table.h"

#include <array>

namespace swf {
namespace {

struct Entry {
    // Stays false for unlisted codes, whose zeroed info would otherwise pass for End (0x00).
    bool known = false;
    ActionInfo info{};
};

constexpr std::array<Entry, 256> makeTable() {
    std::array<Entry, 256> table{};
#define SWF_ACTION_ENTRY(name_, code_, version_, operands_, pops_, pushes_)                        \
    table[code_] = Entry{true, ActionInfo{ActionCode::name_, #name_, version_,                     \
                                          ActionOperands::operands_, pops_, pushes_}};
    // A code listed twice would silently keep its later entry.
    SWF_ACTIONS(SWF_ACTION_ENTRY)
#undef SWF_ACTION_ENTRY
    return table;
}

constexpr auto table = makeTable();

} // namespace

std::optional<ActionInfo> actionInfo(std::uint8_t code) {
    if (!table[code].known) return std::nullopt;
    return table[code].info;
}

std::string_view actionName(std::uint8_t code) {
    // Views a string literal, so it never dangles.
    return table[code].known ? table[code].info.name : std::string_view("Unknown");
}

} // namespace swf
