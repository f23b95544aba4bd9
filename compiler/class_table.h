#pragma once
// What the compiler knows about the classes of one compilation: their members and superclasses,
// so a bare member name inside a method can become `this.name` or `Class.name`, and a short class
// name can become its full package path.

#include "compiler/ast.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ascompiler {

struct ClassInfo {
    std::string fullName;
    std::string superclass; // full name as resolved, empty for none
    bool isInterface = false;
    bool isIntrinsic = false; // declared only: checked against, never compiled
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
    // Whether a full class name stands for a class that exists.
    using Exists = std::function<bool(const std::string& fullName)>;

    NameResolver(Exists exists, std::string package, std::vector<std::string> imports);
    // The full name a short or dotted class name stands for, or "" when it names no class.
    // A class named by an import wins, then the packages imported whole, then the file's own
    // package, then the top level.
    std::string resolve(const std::string& name) const;

private:
    Exists m_exists;
    std::string m_package;
    std::vector<std::string> m_imports;
};

class ClassTable {
public:
    void add(ClassInfo info);
    const ClassInfo* find(const std::string& fullName) const;
    const std::set<std::string>& names() const { return m_names; }
    bool contains(const std::string& fullName) const { return m_names.count(fullName) != 0; }
    NameResolver::Exists existence() const {
        return [this](const std::string& name) { return contains(name); };
    }

    // The class, walking up from `fullName`, that declares `member` (static or not); "" if none.
    // Every class without a superclass inherits from Object, as at run time.
    std::string ownerOf(const std::string& fullName, const std::string& member,
                        bool isStatic) const;

private:
    std::map<std::string, ClassInfo> m_classes;
    std::set<std::string> m_names;
};

} // namespace ascompiler
