/*
 * Gathers compile errors up to a fixed limit, counts those past it, and folds them into one
 * newline-separated error text.
 */
#include "compiler/diagnostics.h"

namespace ascompiler {

void Diagnostics::error(const SourcePosition& position, std::string message) {
    if (m_errors.size() >= maxReported) {
        ++m_dropped;
        return;
    }
    m_errors.push_back({position, std::move(message)});
}

engine::Error Diagnostics::toError() const {
    std::string text;
    for (const Diagnostic& diagnostic : m_errors) {
        if (!text.empty()) text += '\n';
        text += diagnostic.describe();
    }
    // With 53 reports this line adds "(3 more errors)".
    if (m_dropped > 0) text += "\n(" + std::to_string(m_dropped) + " more errors)";
    return engine::makeError(std::move(text));
}

} // namespace ascompiler
