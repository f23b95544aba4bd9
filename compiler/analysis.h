#pragma once
// What the code generator needs to know about a function body before emitting it: the names it
// declares, which of them nested functions capture (those must stay named variables, not
// registers), and which implicit values (this, arguments, super, _root, _parent, _global) it uses.

#include "compiler/ast.h"

#include <set>
#include <string>
#include <vector>

namespace ascompiler {

struct FunctionUsage {
    std::vector<std::string> declared; // var, function and catch names, in order of appearance
    std::set<std::string> captured;    // free names of nested functions
    std::set<std::string> freeNames;   // names read or written here or below, not declared here
    bool usesEval = false;             // eval or set: names are looked up at run time
    bool usesWith = false;             // with or tellTarget: names may resolve to an object
    bool usesThis = false;
    bool usesArguments = false;
    bool usesSuper = false;
    bool usesRoot = false;
    bool usesParent = false;
    bool usesGlobal = false;
    bool nestedUsesEval = false; // a nested function looks names up at run time
};

// `depth`: how deep in the tree the function sits, for the bound on recursion.
FunctionUsage analyzeFunction(const FunctionNode& function, int depth = 0);
// The same for top-level code, whose own names are never placed in registers.
FunctionUsage analyzeBody(const StmtList& body);

} // namespace ascompiler
