/*
 * Keeps the known classes by full name and answers two questions: which full name a name in a file
 * stands for, and which class up the superclass chain declares a member. NameResolver knows the
 * classes only through its callback, so one made from ClassTable::existence also sees classes
 * added later, and the table must outlive it.
 */
#include "compiler/class_table.h"

namespace ascompiler {

std::string packageOf(const std::string& fullName) {
    auto dot = fullName.rfind('.');
    return dot == std::string::npos ? std::string() : fullName.substr(0, dot);
}

std::string shortNameOf(const std::string& fullName) {
    auto dot = fullName.rfind('.');
    return dot == std::string::npos ? fullName : fullName.substr(dot + 1);
}

NameResolver::NameResolver(Exists exists, std::string package, std::vector<std::string> imports)
    : m_exists(std::move(exists))
    , m_package(std::move(package))
    , m_imports(std::move(imports)) {}

std::string NameResolver::resolve(const std::string& name) const {
    if (name.find('.') != std::string::npos) return m_exists(name) ? name : std::string();
    for (const std::string& imported : m_imports) {
        // Taken without an existence test, and the first match wins. The short name of `a.b.*` is
        // `*`, so whole-package imports do not match here.
        if (shortNameOf(imported) == name) return imported;
    }
    for (const std::string& imported : m_imports) {
        if (imported.size() > 2 && imported.compare(imported.size() - 2, 2, ".*") == 0) {
            // Drops only the star: `a.b.*` and `C` give `a.b.C`.
            std::string candidate = imported.substr(0, imported.size() - 1) + name;
            if (m_exists(candidate)) return candidate;
        }
    }
    if (!m_package.empty() && m_exists(m_package + "." + name)) return m_package + "." + name;
    if (m_exists(name)) return name;
    return {};
}

void ClassTable::add(ClassInfo info) {
    m_names.insert(info.fullName);
    std::string key = info.fullName;
    m_classes[key] = std::move(info);
}

const ClassInfo* ClassTable::find(const std::string& fullName) const {
    auto found = m_classes.find(fullName);
    return found == m_classes.end() ? nullptr : &found->second;
}

std::string ClassTable::ownerOf(const std::string& fullName, const std::string& member,
                                bool isStatic) const {
    std::set<std::string> seen; // a cycle in `extends` is reported elsewhere; don't loop on it
    // With B extends A and A without a superclass, the walk is B, A, Object; Object then leads to
    // itself and the failed insert ends it. A superclass missing from the table ends the walk
    // without trying Object.
    for (const ClassInfo* info = find(fullName); info && seen.insert(info->fullName).second;
         info =
             find(info->superclass.empty() && !info->isInterface ? "Object" : info->superclass)) {
        const auto& members = isStatic ? info->staticMembers : info->instanceMembers;
        if (members.count(member)) return info->fullName;
    }
    return {};
}

} // namespace ascompiler
