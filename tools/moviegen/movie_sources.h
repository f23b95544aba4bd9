#pragma once
// The movie's readable sources under resources/movie/: the kit's classes (kit/classes.txt names
// them, each in kit/<package path>.as) and the stage scripts (stage/...).

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace moviegen {

struct KitClass {
    std::string name;   // fully qualified, such as "mx.controls.TextInput"
    std::string source; // the class file's text
    std::string file;   // for messages
};

class MovieSources {
public:
    explicit MovieSources(std::filesystem::path root) : m_root(std::move(root)) {}

    // The classes that kit/classes.txt names, in its order.
    [[nodiscard]] engine::Result<std::vector<KitClass>> kitClasses() const;

    // A stage script by its path below stage/, such as "main.as".
    [[nodiscard]] engine::Result<std::string> stageScript(const std::string& relativePath) const;

    // The stage scripts of one folder below stage/, in file-name order.
    [[nodiscard]] engine::Result<std::vector<std::string>>
    stageScriptsIn(const std::string& folder) const;

private:
    std::filesystem::path m_root;
};

} // namespace moviegen
