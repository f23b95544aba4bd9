/*
 * Walks the syntax tree of one source file and lists, in the order met, the dotted names that may
 * stand for classes. collectClassReferences makes a Collector, runs topLevel on it and then takes
 * the list out. The walker calls back into the visit methods, which yield two kinds of entry: type
 * names are recorded without regard to scope, names in code only if their first part is not in the
 * stack of declared names. Function and class bodies push their names for the time of their own
 * walk, and a flag marks what is needed when a class is defined.
 */
#include "compiler/class_references.h"

#include "compiler/analysis.h"
#include "compiler/ast_walk.h"

#include <set>

namespace ascompiler {

namespace {

// Cuts at each dot and keeps empty pieces: "a.b.C" gives three parts, "a." gives "a" and "", and a
// name without a dot comes back as one part.
std::vector<std::string> splitDotted(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = name.find('.', start);
        parts.push_back(name.substr(start, dot == std::string::npos ? dot : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

class Collector : public AstWalker<Collector> {
public:
    explicit Collector(Diagnostics& diagnostics)
        : m_diagnostics(diagnostics) {}

    std::vector<ClassReference> take() { return std::move(m_references); }

    void topLevel(const StmtList& body) {
        // The declared names are gathered before the walk, so a use that stands above its
        // declaration is taken as local too.
        FunctionUsage usage = analyzeBody(body);
        m_scopes.emplace_back(usage.declared.begin(), usage.declared.end());
        statements(body);
        m_scopes.pop_back();
    }

private:
    friend class AstWalker<Collector>;

    void type(const TypeName& type) {
        if (type.name.empty() || type.name == "Void") return;
        m_references.push_back(
            {ClassReference::Kind::Type, splitDotted(type.name), type.position, m_inStatic});
    }

    bool isLocal(const std::string& name) const {
        for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
            if (it->count(name)) return true;
        return false;
    }

    void name(std::vector<std::string> path, const SourcePosition& position) {
        // Only the root decides: with a local `a`, `a.b.C` is a chain of property reads on it, not
        // a class path.
        if (isLocal(path.front())) return;
        m_references.push_back(
            {ClassReference::Kind::Expression, std::move(path), position, m_inStatic});
    }

    void visitFunction(const FunctionNode& node) {
        for (const Parameter& parameter : node.parameters)
            type(parameter.type);
        type(node.returnType);
        FunctionUsage usage = analyzeFunction(node, depth());
        std::set<std::string> locals(usage.declared.begin(), usage.declared.end());
        for (const Parameter& parameter : node.parameters)
            locals.insert(parameter.name);
        m_scopes.push_back(std::move(locals));
        statements(node.body);
        m_scopes.pop_back();
    }

    void classBody(const ClassStmt& declaration) {
        // The superclass and interfaces are needed when the class is defined.
        m_inStatic = true;
        type(declaration.superclass);
        for (const TypeName& implemented : declaration.interfaces)
            type(implemented);
        m_inStatic = false;
        // Inside the class a bare member name is the member, whatever classes share it.
        std::set<std::string> members;
        for (const ClassMember& member : declaration.members)
            members.insert(member.name);
        m_scopes.push_back(std::move(members));
        for (const ClassMember& member : declaration.members) {
            if (member.kind == MemberKind::Variable) {
                type(member.type);
                // Set after the annotation is recorded, so in `static var x:A = new B()` only B is
                // marked as needed when the class is defined.
                m_inStatic = member.isStatic;
                expression(member.init);
                m_inStatic = false;
            } else if (member.function) {
                visitFunction(*member.function);
            }
        }
        m_scopes.pop_back();
    }

    void visitStatement(const Stmt& stmt) {
        switch (stmt.kind) {
        case StmtKind::Import: {
            const std::string& imported = as<ImportStmt>(stmt).name;
            // The size test keeps size() - 2 from wrapping below zero. `a.b.*` names a package and
            // is left out, while `a.b.C` must name a class.
            if (imported.size() < 2 || imported.compare(imported.size() - 2, 2, ".*") != 0)
                m_references.push_back(
                    {ClassReference::Kind::Type, splitDotted(imported), stmt.position, false});
            break;
        }
        case StmtKind::Class:
            classBody(as<ClassStmt>(stmt));
            break;
        default:
            walkChildren(stmt);
        }
    }

    void visitDeclarator(const VarDeclarator& declarator) { type(declarator.type); }
    void visitCatch(const CatchClause& clause) { type(clause.type); }

    void visitExpression(const Expr& expr) {
        if (expr.kind == ExprKind::Identifier) {
            name({as<IdentifierExpr>(expr).name}, expr.position);
            return;
        }
        if (expr.kind != ExprKind::Member) {
            walkChildren(expr);
            return;
        }
        // a.b.C.d: the names down to the root, which may start a class path.
        std::vector<std::string> reversed;
        const Expr* node = &expr;
        // For `a.b.C.d` the loop meets d, C and b and stops at a, which is why the path is turned
        // round below.
        while (node->kind == ExprKind::Member) {
            reversed.push_back(as<MemberExpr>(*node).name);
            node = as<MemberExpr>(*node).object.get();
        }
        // A chain such as `f().x.y` starts from a value, so x and y are only properties; the root
        // is still walked for the names inside it.
        if (node->kind != ExprKind::Identifier) {
            expression(*node);
            return;
        }
        reversed.push_back(as<IdentifierExpr>(*node).name);
        name({reversed.rbegin(), reversed.rend()}, node->position);
    }

    void tooDeep(const SourcePosition& position) {
        // One error for the whole file, however many branches run past the limit.
        if (m_reportedDepth) return;
        m_reportedDepth = true;
        m_diagnostics.error(position, "expression too deeply nested");
    }

    Diagnostics& m_diagnostics;
    std::vector<ClassReference> m_references;
    std::vector<std::set<std::string>> m_scopes;
    bool m_inStatic = false;
    bool m_reportedDepth = false;
};

} // namespace

std::vector<ClassReference> collectClassReferences(const StmtList& body, Diagnostics& diagnostics) {
    Collector collector(diagnostics);
    collector.topLevel(body);
    return collector.take();
}

} // namespace ascompiler
