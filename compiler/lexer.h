#pragma once
// Splits one source file into tokens. Lexical errors (an unterminated string or comment, a stray
// character) are reported and skipped, so the parser still sees a token stream.

#include "compiler/diagnostics.h"
#include "compiler/token.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ascompiler {

std::vector<Token> tokenize(std::string_view source, std::shared_ptr<const std::string> fileName,
                            Diagnostics& diagnostics);

} // namespace ascompiler
