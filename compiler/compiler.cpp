/*
 * Drives a compilation from source text to action bytes. For a movie, files are parsed, the
 * classes they refer to are loaded from the class path, and a class table is built over them and
 * the player's own declarations. Classes are then ordered so that dependencies come first, each is
 * generated on its own, and the remaining statements become one frame script. A single script
 * takes a shorter way, without class path loading. Problems collect in a shared Diagnostics, which
 * is checked between the main stages.
 */
#include "compiler/compiler.h"

#include "compiler/class_references.h"
#include "compiler/class_table.h"
#include "compiler/codegen.h"
#include "compiler/parser.h"
#include "compiler/player_classes.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace ascompiler {

namespace {

// Source files are text a person wrote; anything larger is not one.
constexpr std::uintmax_t maxSourceBytes = 16u << 20;

// Gives nullopt for a missing path, a directory, an oversized file or one that cannot be opened,
// so callers can move on to the next place to look. The size is checked before reading; the limit
// is 16 * 1048576 = 16777216 bytes, itself still accepted.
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

// The directory list is copied into the returned function, which therefore does not need the
// options to stay alive. A relative name is tried beside the including file, then in the include
// directories in order, and the first readable file wins. An absolute name has no fallback.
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

// `classes` points at nodes owned by `program`, and the class table later points at the same
// nodes. Moving a ParsedFile leaves the nodes where they are, but destroying it breaks those
// pointers.
struct ParsedFile {
    Program program;
    std::vector<std::string> imports;
    std::vector<const ClassStmt*> classes;
    bool isPlayerClasses = false; // the player's own classes, declared for checks only
};

// Errors go to the diagnostics and a result is returned all the same, so callers check hasErrors()
// before generating code from it.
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

ParsedFile parsePlayerClasses(Diagnostics& diagnostics) {
    ParsedFile parsed =
        parseFile({"<player classes>", std::string(playerClassDeclarations())}, {}, diagnostics);
    parsed.isPlayerClasses = true;
    return parsed;
}

// Adds the class with its own members; superclass and interfaces stay empty until the second pass
// of buildClassTable. `methods` repeats the instance members that are not variables, so a method's
// name is in both sets.
void addClassInfo(ClassTable& table, const ClassStmt& declaration) {
    ClassInfo info;
    info.fullName = declaration.name;
    info.isInterface = declaration.isInterface;
    info.isIntrinsic = declaration.isIntrinsic;
    info.declaration = &declaration;
    for (const ClassMember& member : declaration.members) {
        (member.isStatic ? info.staticMembers : info.instanceMembers).insert(member.name);
        if (!member.isStatic && member.kind != MemberKind::Variable)
            info.methods.insert(member.name);
    }
    // A constructor carries the short name of its class. For a.b.C the entry `C` is taken out, so
    // that a bare `C` in code is not mistaken for an instance member.
    if (!declaration.isInterface) {
        info.instanceMembers.erase(shortNameOf(declaration.name));
        info.methods.erase(shortNameOf(declaration.name));
    }
    table.add(std::move(info));
}

// The table of every class of the compilation: the files' own, then the player's classes that
// no file redefines. Two files defining one class is an error.
ClassTable buildClassTable(const std::vector<ParsedFile>& files, Diagnostics& diagnostics) {
    // Earlier files win, so the player's classes have to come last in the list. Placed first, they
    // would turn a file's own version of such a class into a duplicate definition error.
    ClassTable table;
    for (const ParsedFile& file : files) {
        for (const ClassStmt* declaration : file.classes) {
            if (table.contains(declaration->name)) {
                if (!file.isPlayerClasses)
                    diagnostics.error(declaration->position,
                                      "expected one definition of class " + declaration->name);
                continue;
            }
            addClassInfo(table, *declaration);
        }
    }
    // Superclass and interface names, resolved now that every class is known.
    for (const ParsedFile& file : files) {
        for (const ClassStmt* declaration : file.classes) {
            const ClassInfo* known = table.find(declaration->name);
            // A declaration that lost to an earlier one is skipped; otherwise its superclass would
            // end up in the winner's entry.
            if (!known || known->declaration != declaration) continue;
            ClassInfo info = *known;
            NameResolver names(table.existence(), packageOf(declaration->name), file.imports);
            if (!declaration->superclass.name.empty()) {
                std::string super = names.resolve(declaration->superclass.name);
                // A name that does not resolve is kept as written, since an empty one would look
                // like having no superclass.
                info.superclass = super.empty() ? declaration->superclass.name : super;
            }
            for (const TypeName& implemented : declaration->interfaces) {
                std::string name = names.resolve(implemented.name);
                info.interfaces.push_back(name.empty() ? implemented.name : name);
            }
            table.add(std::move(info));
        }
    }
    return table;
}

std::string joinPath(const std::vector<std::string>& path, std::size_t count) {
    std::string name;
    for (std::size_t i = 0; i < count && i < path.size(); ++i)
        name += (i ? "." : "") + path[i];
    return name;
}

// The classes a compilation reaches: each file's references are resolved against the files
// parsed so far, the class path and the player's classes; a class found on the class path is
// parsed and scanned in turn.
class ClassLoader {
public:
    // Keeps `files` by reference and appends to it while loading, so after loadAll() the caller's
    // list also holds the files found on the class path. Of the player's classes just the names
    // are copied.
    ClassLoader(const CompileOptions& options, Diagnostics& diagnostics,
                std::vector<ParsedFile>& files, const ParsedFile& playerClasses)
        : m_options(options)
        , m_diagnostics(diagnostics)
        , m_files(files) {
        for (const ClassStmt* declaration : playerClasses.classes)
            m_playerClasses.insert(declaration->name);
        for (const ParsedFile& file : m_files)
            for (const ClassStmt* declaration : file.classes)
                m_defined.insert(declaration->name);
    }

    // Classes whose definition runs code of other classes (superclass, interfaces, static
    // initialisers): each set lists what must be defined first.
    std::map<std::string, std::set<std::string>> loadAll() {
        constexpr std::size_t maxClassFiles = 10000;
        // The list is its own work queue: scan() may append files, so the size is read again in
        // each round and the loop ends once the last file brings nothing new. The result is moved
        // out at the end, so call this once per loader.
        for (std::size_t next = 0; next < m_files.size(); ++next) {
            if (m_files.size() >= maxClassFiles) {
                m_diagnostics.error({}, "expected at most 10000 class files in one movie");
                break;
            }
            scan(next);
        }
        return std::move(m_definitionUses);
    }

private:
    bool exists(const std::string& fullName) {
        return m_defined.count(fullName) || m_playerClasses.count(fullName) ||
               findOnClassPath(fullName);
    }

    // Misses are cached as well as hits, so a name is searched for on disk once. For a.b.C,
    // a/b/C.as is tried in the class path directories in order. The returned reference stays valid
    // while the cache grows, since a std::map does not move its entries.
    const std::optional<LoadedSource>& findOnClassPath(const std::string& fullName) {
        auto cached = m_onClassPath.find(fullName);
        if (cached != m_onClassPath.end()) return cached->second;
        std::optional<LoadedSource> found;
        std::string relative = fullName;
        for (char& c : relative)
            c = c == '.' ? '/' : c;
        for (const std::string& directory : m_options.classPath) {
            found = loadFile(std::filesystem::path(directory) / (relative + ".as"));
            if (found) break;
        }
        return m_onClassPath.emplace(fullName, std::move(found)).first->second;
    }

    // A type reference must name a class as a whole. In code, a.b.C.run is tried as `a` through
    // the imports, then as a.b and a.b.C, and the first match is taken.
    std::string resolve(const ClassReference& reference, const NameResolver& names) {
        if (reference.kind == ClassReference::Kind::Type) {
            std::string name = names.resolve(joinPath(reference.path, reference.path.size()));
            return !name.empty() && exists(name) ? name : std::string();
        }
        // A name in code is a class when its first part, or a dotted start of it, is one.
        std::string name = names.resolve(reference.path.front());
        if (!name.empty() && exists(name)) return name;
        for (std::size_t count = 2; count <= reference.path.size(); ++count) {
            name = joinPath(reference.path, count);
            if (exists(name)) return name;
        }
        return {};
    }

    // Resolves one file's references, loads classes not yet defined and notes what its static
    // initialisers depend on. load() appends to m_files and may move its elements, so do not hold
    // a reference to m_files[index] across the loop.
    void scan(std::size_t index) {
        const std::vector<ClassReference> references =
            collectClassReferences(m_files[index].program.body, m_diagnostics);
        // A class file holds one class, which owns the file's references.
        const std::string owner =
            m_files[index].classes.empty() ? std::string() : m_files[index].classes[0]->name;
        NameResolver names([this](const std::string& name) { return exists(name); },
                           packageOf(owner), m_files[index].imports);
        std::set<std::string> reported;
        for (const ClassReference& reference : references) {
            std::string name = resolve(reference, names);
            // A missing type is an error, given once per spelling in this file. An unresolved name
            // in code passes without one, because it may be a variable.
            if (name.empty()) {
                std::string written = joinPath(reference.path, reference.path.size());
                if (reference.kind == ClassReference::Kind::Type && reported.insert(written).second)
                    m_diagnostics.error(reference.position, describeMissing(written));
                continue;
            }
            // m_defined does not contain the player's classes, so a class path file takes
            // precedence over a player class of the same name.
            if (!m_defined.count(name) && findOnClassPath(name)) load(name, reference.position);
            if (reference.inStaticInitialiser && !owner.empty() && name != owner)
                m_definitionUses[owner].insert(name);
        }
    }

    static std::string describeMissing(const std::string& written) {
        if (written.find('.') != std::string::npos) {
            std::string file = written;
            for (char& c : file)
                c = c == '.' ? '/' : c;
            return "expected class " + written + " on the class path (" + file + ".as)";
        }
        return "expected class " + written +
               " to be imported, in this package or on the class path";
    }

    // Expects findOnClassPath(name) to have found a file, as scan() checks before calling. The
    // parsed file goes to the end of m_files, where loadAll() reaches it later.
    void load(const std::string& name, const SourcePosition& from) {
        const LoadedSource& source = *findOnClassPath(name);
        ParsedFile parsed = parseFile({source.name, source.text}, m_options, m_diagnostics);
        bool definesIt = false;
        for (const ClassStmt* declaration : parsed.classes) {
            definesIt |= declaration->name == name;
            m_defined.insert(declaration->name);
        }
        if (!definesIt) {
            m_diagnostics.error(from, "expected " + source.name + " to define class " + name);
            m_defined.insert(name); // reported once
        }
        m_files.push_back(std::move(parsed));
    }

    const CompileOptions& m_options;
    Diagnostics& m_diagnostics;
    std::vector<ParsedFile>& m_files;
    std::set<std::string> m_playerClasses;
    std::set<std::string> m_defined;
    std::map<std::string, std::optional<LoadedSource>> m_onClassPath;
    std::map<std::string, std::set<std::string>> m_definitionUses;
};

// The order in which the classes are defined: a superclass, the interfaces and the classes a
// static initialiser uses come before the class. A cycle of `extends`/`implements` is an error;
// a cycle through static initialisers has no right order and is broken where it closes.
std::vector<std::string> definitionOrder(const std::vector<const ClassStmt*>& roots,
                                         const ClassTable& table,
                                         const std::map<std::string, std::set<std::string>>& uses,
                                         Diagnostics& diagnostics) {
    // The walk is depth-first with its own stack instead of recursion, so a long inheritance chain
    // does not use up the call stack. A class is appended after the classes it depends on: with C
    // extends B and B extends A, the root C gives A, B, C.
    struct Frame {
        std::string name;
        std::vector<std::pair<std::string, bool>> next; // class, and whether it is a hierarchy edge
        std::size_t index = 0;
        bool viaHierarchy = false;
    };
    std::vector<std::string> order;
    std::set<std::string> done, active;
    for (const ClassStmt* root : roots) {
        std::vector<Frame> stack;
        auto enter = [&](const std::string& name, bool viaHierarchy) {
            const ClassInfo* info = table.find(name);
            Frame frame{name, {}, 0, viaHierarchy};
            if (info) {
                if (!info->superclass.empty()) frame.next.emplace_back(info->superclass, true);
                for (const std::string& implemented : info->interfaces)
                    frame.next.emplace_back(implemented, true);
            }
            if (auto found = uses.find(name); found != uses.end())
                for (const std::string& used : found->second)
                    frame.next.emplace_back(used, false);
            active.insert(name);
            stack.push_back(std::move(frame));
        };
        if (done.count(root->name) || !table.find(root->name)) continue;
        enter(root->name, false);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.index == top.next.size()) {
                active.erase(top.name);
                if (done.insert(top.name).second) order.push_back(top.name);
                stack.pop_back();
                continue;
            }
            // Copied out of the frame, because enter() can reallocate the stack and leave `top`
            // dangling.
            auto [name, hierarchy] = top.next[top.index++];
            if (done.count(name) || !table.find(name)) continue;
            if (active.count(name)) {
                // Only a loop made of extends/implements alone is wrong code.
                bool allHierarchy = hierarchy;
                // Walks back to the class that closes the loop, checking how each frame on the way
                // was entered. With A extends B and B extends A, the stack is A, B and the edge
                // leads to A; B was entered through the hierarchy, so it is an error. Had A
                // reached B through a static initialiser, it would not be. How A itself was
                // entered lies outside the loop and is not examined.
                for (auto it = stack.rbegin(); allHierarchy && it != stack.rend(); ++it) {
                    if (it->name == name) break;
                    allHierarchy = it->viaHierarchy;
                }
                if (allHierarchy) {
                    const ClassInfo* info = table.find(name);
                    diagnostics.error(info->declaration->position,
                                      "expected a class hierarchy without cycles through '" + name +
                                          "'");
                }
                // Dropping the edge breaks the cycle. The class is still on the stack and gets its
                // place when its frame finishes.
                continue;
            }
            enter(name, hierarchy);
        }
    }
    return order;
}

// Errors are checked before finish(), because generation can report a problem and carry on,
// leaving actions that are incomplete.
engine::Result<Bytes> generate(CodeGenerator& generator, const CompileOptions& options,
                               Diagnostics& diagnostics) {
    if (diagnostics.hasErrors()) return diagnostics.toError();
    auto bytes = generator.finish(options.constantPool);
    if (!bytes) return bytes.error();
    return std::move(bytes).value();
}

} // namespace

// Knows the player's classes but loads none from the class path, and rejects class declarations.
// After an error nothing is compiled, and generate() returns the recorded errors. The generator
// refers to `diagnostics` and `table`, and the table to nodes in `playerClasses`, so all three
// must outlive it.
engine::Result<Bytes> compileScript(const SourceFile& source, const CompileOptions& options) {
    Diagnostics diagnostics;
    ParsedFile parsed = parseFile(source, options, diagnostics);
    for (const ClassStmt* declaration : parsed.classes)
        diagnostics.error(declaration->position,
                          "expected the class in a class file, not in a script");
    std::vector<ParsedFile> playerClasses;
    playerClasses.push_back(parsePlayerClasses(diagnostics));
    ClassTable table = buildClassTable(playerClasses, diagnostics);
    CodeGenerator generator(diagnostics, table);
    if (!diagnostics.hasErrors()) generator.compileProgram(parsed.program.body, parsed.imports);
    return generate(generator, options, diagnostics);
}

// Parses each file once just to check that it holds nothing but imports, classes and empty
// statements; compileMovieScripts then parses again and does the work. Its frame script is
// dropped, and the result can include classes pulled in from the class path.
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
    ParsedFile playerClasses = parsePlayerClasses(diagnostics);
    const auto definitionUses = ClassLoader(options, diagnostics, files, playerClasses).loadAll();
    if (diagnostics.hasErrors()) return diagnostics.toError();

    // Appended after loading, so the player's classes come last as buildClassTable needs, and
    // before `fileOf` takes addresses of the elements, which a later push_back could invalidate.
    files.push_back(std::move(playerClasses));
    std::vector<const ClassStmt*> declarations;
    std::map<std::string, const ParsedFile*> fileOf;
    for (const ParsedFile& file : files) {
        if (file.isPlayerClasses) continue;
        for (const ClassStmt* declaration : file.classes) {
            declarations.push_back(declaration);
            fileOf.emplace(declaration->name, &file);
        }
    }
    ClassTable table = buildClassTable(files, diagnostics);
    std::vector<std::string> order =
        definitionOrder(declarations, table, definitionUses, diagnostics);
    if (diagnostics.hasErrors()) return diagnostics.toError();

    CompiledMovieScripts result;
    for (const std::string& name : order) {
        const ClassInfo* info = table.find(name);
        // The order can contain player classes reached as superclasses. They have no entry in
        // `fileOf` and, like intrinsic classes, produce no code.
        if (!info || info->isIntrinsic || !fileOf.count(name)) continue;
        CodeGenerator generator(diagnostics, table);
        generator.compileClass(*info->declaration, fileOf.at(name)->imports);
        auto bytes = generate(generator, options, diagnostics);
        if (!bytes) return bytes.error();
        result.classes.push_back({name, std::move(bytes).value()});
    }

    // Whatever else the files hold runs as one frame script, in file order.
    StmtList frame;
    std::vector<std::string> imports;
    // Class statements stay in their files, because the table still points at them while the frame
    // script is generated; the others are moved out. Imports are merged, so one file's import also
    // applies to the frame code of the others.
    for (ParsedFile& file : files) {
        if (file.isPlayerClasses) continue;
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
