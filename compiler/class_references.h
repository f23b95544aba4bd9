#pragma once
// Finds every place a file may name a class: type annotations, `extends` and `implements`,
// imports, and names in code (`new a.b.C()`, `C.staticMember`, `C(value)`, `x instanceof C`).
// Which of them really are classes is decided later, against the class path.

#include "compiler/ast.h"
#include "compiler/diagnostics.h"

#include <string>
#include <vector>

namespace ascompiler {

struct ClassReference {
    enum class Kind {
        Type,       // must name a class: an annotation, extends, implements, a named import
        Expression, // a class only if one of that name exists; otherwise a variable
    };
    Kind kind = Kind::Type;
    // The names of a dotted chain as written: {"a", "b", "C", "member"}; one for a short name.
    std::vector<std::string> path;
    SourcePosition position;
    bool inStaticInitialiser = false; // runs when the class is defined
};

// The references of one parsed file. Names declared locally (parameters, variables, a class's
// own members) are not references. Trees past maxTreeDepth are reported and not looked into.
std::vector<ClassReference> collectClassReferences(const StmtList& body, Diagnostics& diagnostics);

} // namespace ascompiler
