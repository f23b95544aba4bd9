#pragma once
// Where a piece of source text came from: the file as the user named it and a 1-based line and
// column, so every message points at something a person can open.

#include <memory>
#include <string>

namespace ascompiler {

struct SourcePosition {
    std::shared_ptr<const std::string> file; // shared by every token of one file
    int line = 1;
    int column = 1;

    std::string describe() const {
        return (file ? *file : std::string("<input>")) + ":" + std::to_string(line) + ":" +
               std::to_string(column);
    }
};

} // namespace ascompiler
