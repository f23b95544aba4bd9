// Runs under the environment its CMake registration gives: two variables of its own and the
// offscreen Qt platform that every test program gets.

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "<unset>";
}

} // namespace

TEST(BuildEnvironment, EveryVariableOfTheRegistrationReachesTheTest)
{
    EXPECT_EQ(variable("MOVIEHOST_PROBE_FIRST"), "one");
    EXPECT_EQ(variable("MOVIEHOST_PROBE_SECOND"), "two");
    EXPECT_EQ(variable("QT_QPA_PLATFORM"), "offscreen");
}
