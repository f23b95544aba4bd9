#include "compiler/compiler.h"

#include "compiler/class_table.h"
#include "compiler/codegen.h"
#include "compiler/parser.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace ascompiler {

namespace {

// Source files are text a person wrote; anything larger is not one.
constexpr std::uintmax_t maxSourceBytes = 16u << 20;

std::optional<LoadedSource> loadFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    auto size = std::filesystem::file_size(path, error);
    if (error || size > maxSourceBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return LoadedSource{path.string(), text.str()};
}

IncludeLoader makeIncludeLoader(const CompileOptions& options) {
    return [directories = options.includeDirectories](
               const std::string& requested,
               const SourcePosition& from) -> std::optional<LoadedSource> {
        std::filesystem::path name(requested);
        if (name.is_absolute()) return loadFile(name);
        if (from.file) {
            if (auto found = loadFile(std::filesystem::path(*from.file).parent_path() / name))
                return found;
        }
        for (const std::string& directory : directories)
            if (auto found = loadFile(std::filesystem::path(directory) / name)) return found;
        return std::nullopt;
    };
}

struct ParsedFile {
    Program program;
    std::vector<std::string> imports;
    std::vector<const ClassStmt*> classes;
    StmtList* body = nullptr;
};

ParsedFile parseFile(const SourceFile& source, const CompileOptions& options,
                     Diagnostics& diagnostics) {
    ParsedFile parsed;
    parsed.program =
        parseProgram({source.name, source.text}, diagnostics, makeIncludeLoader(options));
    for (const StmtPtr& statement : parsed.program.body) {
        if (!statement) continue;
        if (statement->kind == StmtKind::Import)
            parsed.imports.push_back(as<ImportStmt>(*statement).name);
        else if (statement->kind == StmtKind::Class)
            parsed.classes.push_back(&as<ClassStmt>(*statement));
    }
    return parsed;
}

void addClassInfo(ClassTable& table, const ClassStmt& declaration) {
    ClassInfo info;
    info.fullName = declaration.name;
    info.isInterface = declaration.isInterface;
    info.declaration = &declaration;
    for (const ClassMember& member : declaration.members) {
        (member.isStatic ? info.staticMembers : info.instanceMembers).insert(member.name);
        if (!member.isStatic && member.kind != MemberKind::Variable)
            info.methods.insert(member.name);
    }
    if (!declaration.isInterface) info.instanceMembers.erase(shortNameOf(declaration.name));
    table.add(std::move(info));
}

// Superclass and interface names, resolved once every class of the set is known.
void resolveRelations(ClassTable& table, const std::vector<ParsedFile>& files) {
    ClassTable resolved;
    for (const ParsedFile& file : files) {
        for (const ClassStmt* declaration : file.classes) {
            ClassInfo info = *table.find(declaration->name);
            NameResolver names(&table.names(), packageOf(declaration->name), file.imports);
            if (!declaration->superclass.name.empty()) {
                std::string super = names.resolve(declaration->superclass.name);
                info.superclass = super.empty() ? declaration->superclass.name : super;
            }
            for (const TypeName& implemented : declaration->interfaces) {
                std::string name = names.resolve(implemented.name);
                info.interfaces.push_back(name.empty() ? implemented.name : name);
            }
            resolved.add(std::move(info));
        }
    }
    table = std::move(resolved);
}

// Depth-first: superclass and interfaces before the class; a cycle is reported once.
void orderClass(const std::string& name, const ClassTable& table, std::set<std::string>& done,
                std::set<std::string>& active, std::vector<std::string>& order,
                Diagnostics& diagnostics) {
    const ClassInfo* info = table.find(name);
    if (!info || done.count(name)) return;
    if (!active.insert(name).second) {
        diagnostics.error(info->declaration->position,
                          "expected a class hierarchy without cycles through '" + name + "'");
        return;
    }
    orderClass(info->superclass, table, done, active, order, diagnostics);
    for (const std::string& implemented : info->interfaces)
        orderClass(implemented, table, done, active, order, diagnostics);
    active.erase(name);
    if (done.insert(name).second) order.push_back(name);
}

// The full names a class name written in `file` may stand for, most specific first.
std::vector<std::string> candidateNames(const std::string& name, const std::string& package,
                                        const std::vector<std::string>& imports) {
    if (name.find('.') != std::string::npos) return {name};
    std::vector<std::string> candidates;
    for (const std::string& imported : imports) {
        if (imported.size() > 2 && imported.compare(imported.size() - 2, 2, ".*") == 0)
            candidates.push_back(imported.substr(0, imported.size() - 1) + name);
        else if (shortNameOf(imported) == name)
            return {imported};
    }
    if (!package.empty()) candidates.push_back(package + "." + name);
    candidates.push_back(name);
    return candidates;
}

// Adds the class files that the sources need and the class path holds, and what those need.
void loadFromClassPath(std::vector<ParsedFile>& files, const CompileOptions& options,
                       Diagnostics& diagnostics) {
    if (options.classPath.empty()) return;
    constexpr std::size_t maxClassFiles = 10000;
    std::set<std::string> defined, tried;
    for (const ParsedFile& file : files)
        for (const ClassStmt* declaration : file.classes)
            defined.insert(declaration->name);

    for (std::size_t next = 0; next < files.size() && files.size() < maxClassFiles; ++next) {
        std::vector<std::vector<std::string>> wanted;
        const std::vector<std::string> imports = files[next].imports;
        for (const std::string& imported : imports)
            if (imported.find('*') == std::string::npos) wanted.push_back({imported});
        for (const ClassStmt* declaration : files[next].classes) {
            const std::string package = packageOf(declaration->name);
            if (!declaration->superclass.name.empty())
                wanted.push_back(candidateNames(declaration->superclass.name, package, imports));
            for (const TypeName& implemented : declaration->interfaces)
                wanted.push_back(candidateNames(implemented.name, package, imports));
        }
        for (const std::vector<std::string>& candidates : wanted) {
            for (const std::string& name : candidates) {
                if (defined.count(name)) break;
                if (!tried.insert(name).second) continue;
                std::string relative = name;
                for (char& c : relative)
                    c = c == '.' ? '/' : c;
                std::optional<LoadedSource> found;
                for (const std::string& directory : options.classPath) {
                    found = loadFile(std::filesystem::path(directory) / (relative + ".as"));
                    if (found) break;
                }
                if (!found) continue;
                files.push_back(parseFile({found->name, found->text}, options, diagnostics));
                for (const ClassStmt* declaration : files.back().classes)
                    defined.insert(declaration->name);
                break;
            }
        }
    }
}

engine::Result<Bytes> generate(CodeGenerator& generator, const CompileOptions& options,
                               Diagnostics& diagnostics) {
    if (diagnostics.hasErrors()) return diagnostics.toError();
    auto bytes = generator.finish(options.constantPool);
    if (!bytes) return bytes.error();
    return std::move(bytes).value();
}

} // namespace

engine::Result<Bytes> compileScript(const SourceFile& source, const CompileOptions& options) {
    Diagnostics diagnostics;
    ParsedFile parsed = parseFile(source, options, diagnostics);
    for (const ClassStmt* declaration : parsed.classes)
        diagnostics.error(declaration->position,
                          "expected the class in a class file, not in a script");
    ClassTable table;
    CodeGenerator generator(diagnostics, table);
    if (!diagnostics.hasErrors()) generator.compileProgram(parsed.program.body, parsed.imports);
    return generate(generator, options, diagnostics);
}

engine::Result<std::vector<CompiledClass>> compileClasses(const std::vector<SourceFile>& sources,
                                                          const CompileOptions& options) {
    Diagnostics diagnostics;
    for (const SourceFile& source : sources) {
        ParsedFile parsed = parseFile(source, options, diagnostics);
        for (const StmtPtr& statement : parsed.program.body) {
            if (statement && statement->kind != StmtKind::Class &&
                statement->kind != StmtKind::Import && statement->kind != StmtKind::Empty)
                diagnostics.error(statement->position,
                                  "expected only imports and the class in a class file");
        }
    }
    if (diagnostics.hasErrors()) return diagnostics.toError();
    ENGINE_TRY_ASSIGN(CompiledMovieScripts scripts, compileMovieScripts(sources, options));
    return std::move(scripts.classes);
}

engine::Result<CompiledMovieScripts> compileMovieScripts(const std::vector<SourceFile>& sources,
                                                         const CompileOptions& options) {
    Diagnostics diagnostics;
    std::vector<ParsedFile> files;
    files.reserve(sources.size());
    for (const SourceFile& source : sources)
        files.push_back(parseFile(source, options, diagnostics));
    if (diagnostics.hasErrors()) return diagnostics.toError();
    loadFromClassPath(files, options, diagnostics);
    if (diagnostics.hasErrors()) return diagnostics.toError();

    ClassTable table;
    std::map<std::string, std::pair<const ClassStmt*, const ParsedFile*>> declarations;
    for (const ParsedFile& file : files) {
        for (const ClassStmt* declaration : file.classes) {
            if (!declarations.emplace(declaration->name, std::make_pair(declaration, &file))
                     .second) {
                diagnostics.error(declaration->position,
                                  "expected one definition of class " + declaration->name);
                continue;
            }
            addClassInfo(table, *declaration);
        }
    }
    resolveRelations(table, files);

    std::vector<std::string> order;
    std::set<std::string> done, active;
    for (const auto& entry : declarations)
        orderClass(entry.first, table, done, active, order, diagnostics);
    if (diagnostics.hasErrors()) return diagnostics.toError();

    CompiledMovieScripts result;
    for (const std::string& name : order) {
        const auto& [declaration, file] = declarations.at(name);
        CodeGenerator generator(diagnostics, table);
        generator.compileClass(*declaration, file->imports);
        auto bytes = generate(generator, options, diagnostics);
        if (!bytes) return bytes.error();
        result.classes.push_back({name, std::move(bytes).value()});
    }

    // Whatever else the files hold runs as one frame script, in file order.
    StmtList frame;
    std::vector<std::string> imports;
    for (ParsedFile& file : files) {
        imports.insert(imports.end(), file.imports.begin(), file.imports.end());
        for (StmtPtr& statement : file.program.body) {
            if (statement && statement->kind != StmtKind::Class)
                frame.push_back(std::move(statement));
        }
    }
    CodeGenerator generator(diagnostics, table);
    generator.compileProgram(frame, imports);
    ENGINE_TRY_ASSIGN(result.frameScript, generate(generator, options, diagnostics));
    return result;
}

engine::Result<SourceFile> readSourceFile(const std::string& path) {
    std::optional<LoadedSource> loaded = loadFile(path);
    if (!loaded) return engine::makeError(path + ": expected a readable source file under 16 MiB");
    return SourceFile{path, std::move(loaded->text)};
}

} // namespace ascompiler
