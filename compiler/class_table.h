#pragma once
// What the compiler knows about the classes of one compilation: their members and superclasses,
// so a bare member name inside a method can become `this.name` or `Class.name`, and a short class
// name can become its full package path.

#include "compiler/ast.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace ascompiler {

struct ClassInfo {
    std::string fullName;
    std::string superclass; // full name as resolved, empty for none
    bool isInterface = false;
    std::set<std::string> instanceMembers;
    std::set<std::string> staticMembers;
    std::set<std::string> methods;       // instance methods and accessors, for interface checks
    std::vector<std::string> interfaces; // full names
    const ClassStmt* declaration = nullptr;
};

// The package part of "a.b.C" ("a.b"), and the short name ("C").
std::string packageOf(const std::string& fullName);
std::string shortNameOf(const std::string& fullName);

// Short names a file can use for classes: from its imports and its own package.
class NameResolver {
public:
    NameResolver(const std::set<std::string>* known, std::string package,
                 std::vector<std::string> imports);
    // The full name a short or dotted class name stands for, or "" when it names no class.
    std::string resolve(const std::string& name) const;

private:
    const std::set<std::string>* m_known;
    std::string m_package;
    std::vector<std::string> m_imports;
};

class ClassTable {
public:
    void add(ClassInfo info);
    const ClassInfo* find(const std::string& fullName) const;
    const std::set<std::string>& names() const { return m_names; }

    // The class, walking up from `fullName`, that declares `member` (static or not); "" if none.
    std::string ownerOf(const std::string& fullName, const std::string& member,
                        bool isStatic) const;

private:
    std::map<std::string, ClassInfo> m_classes;
    std::set<std::string> m_names;
};

} // namespace ascompiler
