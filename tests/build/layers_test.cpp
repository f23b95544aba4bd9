// The folder list is the layer list: a source may include only its own layer and the layers it is
// allowed to stand on. This reads every include line of the product's sources, so an include
// that runs upwards (the engine reaching into the component, the host into the engine) fails here
// before anyone relies on it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    std::string folder;
    std::set<std::string> standsOn;
};

const std::set<std::string> kEngine = {"engine/avm1", "engine/display", "engine/binding",
                                       "engine/render"};

std::set<std::string> unite(std::set<std::string> a, const std::set<std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Bottom-up, as the top CMakeLists.txt adds them.
const std::vector<Layer>& layers()
{
    static const std::vector<Layer> table = {
        {"base", {}},
        {"swf", {"base"}},
        {"controldata", {"base"}},
        // The published player interface expands the settings list (a header of macros only).
        {"platform", {"controldata"}},
        {"compiler", {"base", "swf"}},
        {"engine/avm1", {"base", "swf"}},
        {"engine/display", {"base", "swf"}},
        {"engine/binding", {"base", "swf", "engine/avm1", "engine/display"}},
        {"engine/render", {"base", "swf", "engine/display"}},
        {"component", unite({"base", "swf", "controldata", "platform"}, kEngine)},
        // The player as a Qt widget drives the component only through the registry and the
        // published player interface, as any outside host does.
        {"embed", {"platform", "controldata"}},
        {"framework", {"platform"}},
        {"host", {"platform", "framework"}},
        {"app", {"platform", "framework", "host"}},
        {"tools", unite({"base", "swf", "controldata", "compiler", "framework"}, kEngine)},
    };
    return table;
}

// The layer a path from the root belongs to: the longest folder that starts it.
const Layer* layerOf(const std::string& path)
{
    const Layer* best = nullptr;
    for (const Layer& layer : layers()) {
        const std::string prefix = layer.folder + "/";
        if (path.rfind(prefix, 0) == 0 && (!best || layer.folder.size() > best->folder.size()))
            best = &layer;
    }
    return best;
}

struct Include {
    std::string file;
    int line;
    std::string target;
};

std::vector<Include> projectIncludes(const fs::path& root)
{
    static const std::regex includeLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> found;
    for (const Layer& layer : layers()) {
        for (const auto& entry : fs::recursive_directory_iterator(root / layer.folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string text;
            for (int number = 1; std::getline(in, text); ++number) {
                std::smatch match;
                if (std::regex_search(text, match, includeLine))
                    found.push_back({file, number, match[1].str()});
            }
        }
    }
    return found;
}

TEST(Layers, EveryIncludeStaysInItsLayerOrRunsDownwards)
{
    const fs::path root = MOVIEHOST_SOURCE_DIR;
    const auto includes = projectIncludes(root);
    ASSERT_GT(includes.size(), 300u) << "the walk found too few sources under " << root;

    std::vector<std::string> violations;
    for (const Include& include : includes) {
        const Layer* from = layerOf(include.file);
        const Layer* to = layerOf(include.target);
        // Includes relative to the including file, or of generated headers, name no layer.
        if (!to) {
            if (fs::exists(root / include.target))
                violations.push_back(include.file + ":" + std::to_string(include.line) + ": " +
                                     include.target + " lies in no layer");
            continue;
        }
        if (to == from || from->standsOn.contains(to->folder)) continue;
        violations.push_back(include.file + ":" + std::to_string(include.line) + ": " +
                             from->folder + " includes " + include.target);
    }
    std::string report;
    for (const auto& v : violations) report += v + "\n";
    EXPECT_TRUE(violations.empty()) << report;
}

TEST(Layers, EachLayerIsAFolderOfTheTree)
{
    const fs::path root = MOVIEHOST_SOURCE_DIR;
    for (const Layer& layer : layers())
        EXPECT_TRUE(fs::is_directory(root / layer.folder)) << layer.folder;
}

TEST(Layers, TheCheckSeesAnUpwardInclude)
{
    // The rule itself, on made-up lines: the engine may not reach the component.
    const Layer* display = layerOf("engine/display/player.cpp");
    const Layer* component = layerOf("component/flash_control.h");
    ASSERT_NE(display, nullptr);
    ASSERT_NE(component, nullptr);
    EXPECT_FALSE(display->standsOn.contains(component->folder));
    EXPECT_TRUE(component->standsOn.contains(display->folder));
    EXPECT_EQ(layerOf("engine/avm1/builtins/array.cpp")->folder, "engine/avm1");
}

} // namespace
