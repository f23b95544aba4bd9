#pragma once
// Compile errors collected while compiling one unit. The parser recovers and keeps going, so one
// run reports every error it can find; the public API folds them into one engine::Error.

#include "compiler/source_position.h"
#include "base/result.h"

#include <string>
#include <vector>

namespace ascompiler {

struct Diagnostic {
    SourcePosition position;
    std::string message;

    std::string describe() const { return position.describe() + ": " + message; }
};

class Diagnostics {
public:
    // Reports stop counting after this many, so a binary file fed as source stays cheap.
    static constexpr std::size_t maxReported = 50;

    void error(const SourcePosition& position, std::string message);
    bool hasErrors() const { return !m_errors.empty(); }
    const std::vector<Diagnostic>& errors() const { return m_errors; }

    // One error holding every message, a line each.
    engine::Error toError() const;

private:
    std::vector<Diagnostic> m_errors;
    std::size_t m_dropped = 0;
};

} // namespace ascompiler
