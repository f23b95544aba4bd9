// Creation by class identifier through a registry folder named by MOVIEHOST_REGISTRY.

#include "platform/apartment.h"
#include "platform/dispatch.h"
#include "platform/registry.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The text goes into the registration files and the parsed form into the creation calls, so both
// name the same class.
constexpr const char* testClassText = "{5A17E3C1-0001-4000-8000-000000000001}";
const Guid testClass = *Guid::parse(testClassText);

// Gives each test an empty registry folder, points the environment variable at it and enters the
// apartment on the test's thread.
class PlatformRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart. Clearing the folder first removes
        // what an earlier process with the same id may have left.
        m_folder = fs::temp_directory_path() /
                   ("platform-registry-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        ::setenv("MOVIEHOST_REGISTRY", m_folder.c_str(), 1);
        ASSERT_TRUE(succeeded(initializeApartment()));
    }
    void TearDown() override {
        // Pairs with the call in SetUp. A test that leaves or enters the apartment itself must end
        // with exactly one initialisation still open.
        uninitializeApartment();
        ::unsetenv("MOVIEHOST_REGISTRY");
        fs::remove_all(m_folder);
    }

    void registerFile(const std::string& name, const std::string& content) {
        // Replaces a file of the same name, and closes it before the registry reads it.
        std::ofstream(m_folder / name) << content;
    }

    fs::path m_folder;
};

} // namespace

TEST_F(PlatformRegistry, NothingRegisteredGivesClassNotRegistered) {
    EXPECT_EQ(registryFolder(), m_folder);
    ComPtr<IDispatch> object;
    EXPECT_EQ(createInstance(testClass, object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(static_cast<std::uint32_t>(REGDB_E_CLASSNOTREG), 0x80040154u);
    EXPECT_FALSE(object);
}

TEST_F(PlatformRegistry, CreatesARegisteredComponent) {
    // A malformed registration beside the good one is skipped, not fatal.
    registerFile("broken.component", "clsid=not-a-guid\nlibrary=/nowhere.so\n");
    // Carriage returns at the line ends must be stripped, or the library path would end in one and
    // not be found.
    registerFile("test.component", std::string("clsid=") + testClassText +
                                       "\r\nlibrary=" PLATFORM_TEST_COMPONENT "\r\n");
    ComPtr<IDispatch> object;
    ASSERT_EQ(createInstance(testClass, object), S_OK) << lastRegistryDiagnostic();
    ASSERT_TRUE(object);

    Variant value;
    EXPECT_EQ(object->invoke(1, InvokeKind::PropertyGet, {}, &value, nullptr), S_OK);
    EXPECT_EQ(value, Variant(std::int32_t{42}));
    const Variant put[] = {Variant(u"7")};
    // The component starts at 42. The text "7" put here reads back as the integer 7, so the value
    // is converted on its way in.
    EXPECT_EQ(object->invoke(1, InvokeKind::PropertyPut, put, nullptr, nullptr), S_OK);
    EXPECT_EQ(object->invoke(1, InvokeKind::PropertyGet, {}, &value, nullptr), S_OK);
    EXPECT_EQ(value, Variant(std::int32_t{7}));
    EXPECT_EQ(object->invoke(2, InvokeKind::Method, {}, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);

    // Asking for an interface the class lacks fails cleanly.
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(createInstance(testClass, unknown), S_OK);
    // Not null at first, to show that a failed creation clears the pointer.
    void* stream = reinterpret_cast<void*>(0x1);
    const Guid streamIid{0x0000000C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    EXPECT_EQ(createInstance(testClass, streamIid, &stream), E_NOINTERFACE);
    EXPECT_EQ(stream, nullptr);
}

TEST_F(PlatformRegistry, RelativeLibraryPathsAreTakenFromTheRegistryFolder) {
    // The path is worked out from the registry folder, so resolving it against another working
    // directory would generally lead elsewhere.
    fs::path relative = fs::relative(PLATFORM_TEST_COMPONENT, m_folder);
    ASSERT_TRUE(relative.is_relative());
    registerFile("test.component",
                 std::string("clsid=") + testClassText + "\nlibrary=" + relative.string() + "\n");
    ComPtr<IDispatch> object;
    EXPECT_EQ(createInstance(testClass, object), S_OK) << lastRegistryDiagnostic();
}

TEST_F(PlatformRegistry, LibraryFailuresHaveTheirOwnStatus) {
    struct Case {
        const char* library;
        Status expected;
    };
    // The first library does not exist. The second loads but lacks the entry point, which has to
    // be told apart from a missing file.
    for (const Case& c : std::initializer_list<Case>{
             {"/nonexistent/libnothing.so", CO_E_DLLNOTFOUND},
             {PLATFORM_TEST_NO_ENTRY, CO_E_ERRORINDLL},
         }) {
        // Both rounds write the same file for the same class, so the second status is only reached
        // if the registry picks up the new content.
        registerFile("test.component",
                     std::string("clsid=") + testClassText + "\nlibrary=" + c.library + "\n");
        ComPtr<IDispatch> object;
        EXPECT_EQ(createInstance(testClass, object), c.expected) << c.library;
        EXPECT_FALSE(object);
        EXPECT_FALSE(lastRegistryDiagnostic().empty());
    }
    // The library is there but does not make this class.
    const Guid otherClass{0x5A17E3C1, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};
    registerFile("other.component",
                 "clsid=" + otherClass.toString() + "\nlibrary=" PLATFORM_TEST_COMPONENT "\n");
    ComPtr<IDispatch> object;
    EXPECT_EQ(createInstance(otherClass, object), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(PlatformRegistry, PreloadingLoadsTheLibraryAheadOfCreation) {
    registerFile("test.component",
                 std::string("clsid=") + testClassText + "\nlibrary=" PLATFORM_TEST_COMPONENT "\n");
    // On a thread of its own and outside the apartment, as the form reader runs it.
    std::thread([] { preloadClassLibrary(testClass); }).join();
    // RTLD_NOLOAD returns a handle only for a library already in the process, so the check does
    // not load it itself.
    void* loaded = dlopen(PLATFORM_TEST_COMPONENT, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr);
    // A handle obtained this way counts as a reference too and has to be given back.
    if (loaded) dlclose(loaded);
    ComPtr<IDispatch> object;
    EXPECT_EQ(createInstance(testClass, object), S_OK) << lastRegistryDiagnostic();
}

TEST_F(PlatformRegistry, PreloadingLeavesFailuresToCreation) {
    const Guid unregistered{0x5A17E3C1, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x03}};
    // Preloading reports nothing to its caller; the creation that follows must still give the same
    // status as without it.
    preloadClassLibrary(unregistered);
    ComPtr<IDispatch> object;
    EXPECT_EQ(createInstance(unregistered, object), REGDB_E_CLASSNOTREG);

    registerFile("test.component",
                 std::string("clsid=") + testClassText + "\nlibrary=/nonexistent/libnothing.so\n");
    preloadClassLibrary(testClass);
    EXPECT_EQ(createInstance(testClass, object), CO_E_DLLNOTFOUND);
    // The diagnostic has to name the library, since the status alone does not say which file was
    // missing.
    EXPECT_NE(lastRegistryDiagnostic().find("libnothing"), std::string::npos)
        << lastRegistryDiagnostic();
}

TEST_F(PlatformRegistry, CreationNeedsTheApartment) {
    registerFile("test.component",
                 std::string("clsid=") + testClassText + "\nlibrary=" PLATFORM_TEST_COMPONENT "\n");
    // Takes back the initialisation made in SetUp, leaving the thread outside the apartment.
    uninitializeApartment();
    ComPtr<IDispatch> object;
    EXPECT_EQ(createInstance(testClass, object), CO_E_NOTINITIALIZED);

    // Nested initialisation is counted; another thread cannot join a single-threaded apartment.
    EXPECT_EQ(initializeApartment(), S_OK);
    // S_FALSE means already initialised; it still counts and needs its own uninitialise call.
    EXPECT_EQ(initializeApartment(), S_FALSE);
    Status fromOtherThread = S_OK;
    // Joining before the check ensures that the other thread has written its status.
    std::thread([&] { fromOtherThread = initializeApartment(); }).join();
    EXPECT_EQ(fromOtherThread, E_UNEXPECTED);
    // Undoes only the nested call, so the apartment stays open for the creation below and TearDown
    // closes the last level.
    uninitializeApartment();
    EXPECT_TRUE(isApartmentInitialized());
    EXPECT_EQ(createInstance(testClass, object), S_OK);
}
