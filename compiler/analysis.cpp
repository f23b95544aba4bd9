/*
 * Walks a function body or top-level code and reports the names it declares, the names it leaves
 * free, and the implicit values and run-time lookups it uses. The Analyzer writes into the
 * caller's FunctionUsage as it walks and collects used names in m_used. Which of those are free is
 * settled only in finish, after the walk, because a declaration may come later than a use. Nested
 * functions get an analysis of their own, and just their free names and eval use reach the outer
 * one.
 */
#include "compiler/analysis.h"

#include "compiler/ast_walk.h"

#include <algorithm>

namespace ascompiler {

namespace {

// Past the depth limit the code generator reports the expression; here it is only not looked
// into, so the native stack stays bounded.
class Analyzer : public AstWalker<Analyzer> {
public:
    Analyzer(FunctionUsage& usage, int depth)
        : AstWalker(depth)
        , m_usage(usage) {}

    void declare(const std::string& name) {
        if (std::find(m_usage.declared.begin(), m_usage.declared.end(), name) ==
            m_usage.declared.end())
            m_usage.declared.push_back(name);
    }

    void visitStatement(const Stmt& stmt) {
        switch (stmt.kind) {
        case StmtKind::Function:
            declare(as<FunctionStmt>(stmt).function->name);
            break;
        case StmtKind::ForIn:
            if (as<ForInStmt>(stmt).declares) declare(as<ForInStmt>(stmt).variable);
            break;
        case StmtKind::With:
        case StmtKind::TellTarget:
            m_usage.usesWith = true;
            break;
        default:
            break;
        }
        walkChildren(stmt);
    }

    void visitDeclarator(const VarDeclarator& declarator) { declare(declarator.name); }
    void visitCatch(const CatchClause& clause) { declare(clause.name); }
    void visitFunction(const FunctionNode& function) { nested(function); }

    void visitExpression(const Expr& expr) {
        switch (expr.kind) {
        case ExprKind::This:
            m_usage.usesThis = true;
            break;
        case ExprKind::Super:
            m_usage.usesSuper = true;
            break;
        case ExprKind::Identifier:
            name(as<IdentifierExpr>(expr).name);
            break;
        case ExprKind::Call: {
            const auto& callee = *as<CallExpr>(expr).callee;
            // Only a call by bare name counts: eval(s) sets the flag, while a method call such as
            // o.set(v) does not.
            if (callee.kind == ExprKind::Identifier) {
                const std::string& called = as<IdentifierExpr>(callee).name;
                if (called == "eval" || called == "set") m_usage.usesEval = true;
            }
            break;
        }
        default:
            break;
        }
        walkChildren(expr);
    }

    void name(const std::string& text) {
        if (text == "arguments")
            m_usage.usesArguments = true;
        else if (text == "_root")
            m_usage.usesRoot = true;
        else if (text == "_parent")
            m_usage.usesParent = true;
        else if (text == "_global")
            m_usage.usesGlobal = true;
        // The implicit names are recorded as used too, so a nested function's _root reaches the
        // outer function as a free name without setting the outer usesRoot.
        m_used.insert(text);
    }

    // If the outer function declares a and b and the inner one uses a, b and c, all three enter
    // captured, but finish leaves only c free in the outer. Passing depth() on keeps the recursion
    // bound counting across nested functions.
    void nested(const FunctionNode& function) {
        FunctionUsage inner = analyzeFunction(function, depth());
        m_usage.captured.insert(inner.freeNames.begin(), inner.freeNames.end());
        m_used.insert(inner.freeNames.begin(), inner.freeNames.end());
        if (inner.usesEval || inner.nestedUsesEval) m_usage.nestedUsesEval = true;
    }

    // Parameters are not in m_usage.declared, so they are checked separately; otherwise each one
    // used would be reported as free.
    void finish(const std::vector<std::string>& parameters) {
        for (const std::string& used : m_used) {
            bool local = std::find(m_usage.declared.begin(), m_usage.declared.end(), used) !=
                             m_usage.declared.end() ||
                         std::find(parameters.begin(), parameters.end(), used) != parameters.end();
            if (!local) m_usage.freeNames.insert(used);
        }
    }

private:
    FunctionUsage& m_usage;
    std::set<std::string> m_used;
};

} // namespace

FunctionUsage analyzeFunction(const FunctionNode& function, int depth) {
    FunctionUsage usage;
    Analyzer analyzer(usage, depth);
    analyzer.statements(function.body);
    std::vector<std::string> parameters;
    for (const Parameter& parameter : function.parameters)
        parameters.push_back(parameter.name);
    analyzer.finish(parameters);
    return usage;
}

FunctionUsage analyzeBody(const StmtList& body) {
    FunctionUsage usage;
    Analyzer analyzer(usage, 0);
    analyzer.statements(body);
    analyzer.finish({});
    return usage;
}

} // namespace ascompiler
