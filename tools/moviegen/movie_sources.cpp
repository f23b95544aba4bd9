/*
 * Loads the movie's text sources from disk, below one root folder. The class list is parsed line
 * by line and each name becomes a file path, while stage scripts are fetched by path or by folder;
 * both routes end in the same size-checked reader. Nothing is cached, so a repeated call reads the
 * disk again, and the first failure ends a call with an error instead of a partial list.
 */
#include "tools/moviegen/movie_sources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace moviegen {
namespace {

// Sources are a few kilobytes each; anything far larger is not one of them.
constexpr std::uintmax_t maxSourceBytes = 1 << 20;

engine::Result<std::string> readText(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return engine::makeError("cannot read " + path.string());
    // Checked before the file is opened, so an oversized file is not read; exactly 1,048,576 bytes
    // still passes.
    if (size > maxSourceBytes) return engine::makeError(path.string() + " is too large");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open sets failbit without eofbit and so ends up here.
    if (!in && !in.eof()) return engine::makeError("cannot read " + path.string());
    return text.str();
}

std::string trimmed(const std::string& line)
{
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

bool isClassName(const std::string& name)
{
    // With only letters, digits, underscores and dots let through, a name cannot bring a slash of
    // its own into the path built from it.
    return !name.empty() && name.front() != '.' && name.back() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               // The cast matters because isalnum is undefined for a negative char.
               return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
           });
}

} // namespace

engine::Result<std::vector<KitClass>> MovieSources::kitClasses() const
{
    const auto listPath = m_root / "kit" / "classes.txt";
    ENGINE_TRY_ASSIGN(const std::string list, readText(listPath));

    std::vector<KitClass> classes;
    std::istringstream lines(list);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Without a '#', find gives npos and substr keeps the whole line.
        const std::string name = trimmed(line.substr(0, line.find('#')));
        if (name.empty()) continue;
        if (!isClassName(name))
            return engine::makeError(listPath.string() + ":" + std::to_string(lineNumber) +
                                     ": not a class name: " + name);
        std::string relative = name;
        std::replace(relative.begin(), relative.end(), '.', '/');
        // "mx.controls.Button" becomes kit/mx/controls/Button.as.
        const auto file = m_root / "kit" / (relative + ".as");
        ENGINE_TRY_ASSIGN(std::string source, readText(file));
        classes.push_back({name, std::move(source), file.string()});
    }
    if (classes.empty()) return engine::makeError(listPath.string() + " names no class");
    return classes;
}

engine::Result<std::string> MovieSources::stageScript(const std::string& relativePath) const
{
    return readText(m_root / "stage" / relativePath);
}

engine::Result<std::vector<std::string>> MovieSources::stageScriptsIn(const std::string& folder) const
{
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // If the folder cannot be opened the iterator equals the end, so the loop body is skipped and
    // the error is handled below.
    for (const auto& entry : std::filesystem::directory_iterator(m_root / "stage" / folder, error))
        if (entry.path().extension() == ".as") files.push_back(entry.path());
    if (error) return engine::makeError("cannot list " + (m_root / "stage" / folder).string());
    // Directory order is unspecified; sorting keeps the result the same on every machine.
    std::sort(files.begin(), files.end());

    std::vector<std::string> scripts;
    for (const auto& file : files) {
        ENGINE_TRY_ASSIGN(std::string text, readText(file));
        scripts.push_back(std::move(text));
    }
    return scripts;
}

} // namespace moviegen
