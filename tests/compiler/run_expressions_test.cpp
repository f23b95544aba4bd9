// Source in, trace out: expressions and operators run on the script machine.

#include "tests/compiler/script_runner.h"

#include <gtest/gtest.h>

using compiler_test::runScript;

namespace {

struct Case {
    const char* source;
    const char* trace;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.source; }

class CompilerExpressions : public testing::TestWithParam<Case> {};

TEST_P(CompilerExpressions, TracesExpectedOutput)
{
    EXPECT_EQ(runScript(GetParam().source), GetParam().trace);
}

INSTANTIATE_TEST_SUITE_P(Smoke, CompilerExpressions,
                         testing::Values(Case{"trace(1 + 2);", "3"},
                                         Case{"var a = 'x'; trace(a + 1);", "x1"}));

} // namespace
