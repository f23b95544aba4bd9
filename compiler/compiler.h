#pragma once
// ActionScript 1 and 2 source in, AVM1 action bytes out: the library behind `ascompile`, the
// movie generator and the script tests.
//
// Every function returns the body of a DoAction or DoInitAction tag (or of one clip event
// record), the final End action included. On failure the error message holds one line per
// problem, each "file:line:column: expected ...".

#include "base/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ascompiler {

using Bytes = std::vector<std::uint8_t>;

struct SourceFile {
    std::string name; // for messages, and the folder `#include` searches first
    std::string text;
};

struct CompileOptions {
    std::vector<std::string> includeDirectories; // searched by `#include` after the file's folder
    // Folders holding classes by package: a.b.C in <folder>/a/b/C.as, the first folder that has
    // it winning. Every class the code reaches and the sources do not define comes from there:
    // named by a type annotation, `extends`, `implements`, an import, or in code by its full
    // name (`new a.b.C()`, `a.b.C.member`), by a short name of an import, a package imported
    // whole or the class's own package. A name in code that no folder holds stays a variable;
    // a type that none holds is an error.
    std::vector<std::string> classPath;
    bool constantPool = true; // strings of a block go into one ConstantPool
};

// A frame script, a clip event script (such as a construct event's) or a button script.
// Classes are not allowed here; `import` is, and names the classes the script uses by short name.
[[nodiscard]] engine::Result<Bytes> compileScript(const SourceFile& source,
                                                  const CompileOptions& options = {});

struct CompiledClass {
    std::string name; // fully qualified: "mx.controls.Button"
    Bytes actions;    // one DoInitAction body that defines it
};

// Class and interface files, compiled together so each sees the others' members and packages.
// A class file holds imports and its class (or interface) only. Intrinsic classes (declared
// only, as the player's own classes are) are checked against and make no code.
// The result lists every class after its superclass, the interfaces it implements and the
// classes its static initialisers use, so the init scripts can run in that order.
[[nodiscard]] engine::Result<std::vector<CompiledClass>>
compileClasses(const std::vector<SourceFile>& sources, const CompileOptions& options = {});

// The classes of the sources first, then the rest of their code as one frame script.
struct CompiledMovieScripts {
    std::vector<CompiledClass> classes;
    Bytes frameScript;
};
[[nodiscard]] engine::Result<CompiledMovieScripts>
compileMovieScripts(const std::vector<SourceFile>& sources, const CompileOptions& options = {});

// Reads a source file as text; fails on a missing, unreadable or oversized file.
[[nodiscard]] engine::Result<SourceFile> readSourceFile(const std::string& path);

} // namespace ascompiler
