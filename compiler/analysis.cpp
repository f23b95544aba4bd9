#include "compiler/analysis.h"

#include <algorithm>

namespace ascompiler {

namespace {

class Analyzer {
public:
    // `depth` is how deep the enclosing code already is: nested functions continue its count.
    Analyzer(FunctionUsage& usage, int depth)
        : m_usage(usage)
        , m_depth(depth) {}

    void declare(const std::string& name) {
        if (std::find(m_usage.declared.begin(), m_usage.declared.end(), name) ==
            m_usage.declared.end())
            m_usage.declared.push_back(name);
    }

    void statements(const StmtList& list) {
        for (const StmtPtr& statement : list)
            if (statement) this->statement(*statement);
    }

    void statement(const Stmt& stmt) {
        if (m_depth >= maxTreeDepth) return;
        ++m_depth;
        statementKind(stmt);
        --m_depth;
    }

    void statementKind(const Stmt& stmt) {
        switch (stmt.kind) {
        case StmtKind::Empty:
        case StmtKind::Break:
        case StmtKind::Continue:
        case StmtKind::Import:
        case StmtKind::Class:
            break;
        case StmtKind::Expression:
            expression(as<ExpressionStmt>(stmt).expression);
            break;
        case StmtKind::Var:
            for (const VarDeclarator& declarator : as<VarStmt>(stmt).declarations) {
                declare(declarator.name);
                expression(declarator.init);
            }
            break;
        case StmtKind::Function: {
            const auto& function = *as<FunctionStmt>(stmt).function;
            declare(function.name);
            nested(function);
            break;
        }
        case StmtKind::Block:
            statements(as<BlockStmt>(stmt).body);
            break;
        case StmtKind::If: {
            const auto& node = as<IfStmt>(stmt);
            expression(node.condition);
            child(node.then);
            child(node.otherwise);
            break;
        }
        case StmtKind::While:
            expression(as<WhileStmt>(stmt).condition);
            child(as<WhileStmt>(stmt).body);
            break;
        case StmtKind::DoWhile:
            child(as<DoWhileStmt>(stmt).body);
            expression(as<DoWhileStmt>(stmt).condition);
            break;
        case StmtKind::For: {
            const auto& node = as<ForStmt>(stmt);
            child(node.init);
            expression(node.condition);
            expression(node.update);
            child(node.body);
            break;
        }
        case StmtKind::ForIn: {
            const auto& node = as<ForInStmt>(stmt);
            if (node.declares) declare(node.variable);
            expression(node.target);
            expression(node.object);
            child(node.body);
            break;
        }
        case StmtKind::Switch: {
            const auto& node = as<SwitchStmt>(stmt);
            expression(node.discriminant);
            for (const SwitchCase& clause : node.cases) {
                expression(clause.test);
                statements(clause.body);
            }
            break;
        }
        case StmtKind::Return:
            expression(as<ReturnStmt>(stmt).value);
            break;
        case StmtKind::With:
            m_usage.usesWith = true;
            expression(as<WithStmt>(stmt).object);
            child(as<WithStmt>(stmt).body);
            break;
        case StmtKind::TellTarget:
            m_usage.usesWith = true;
            expression(as<TellTargetStmt>(stmt).target);
            child(as<TellTargetStmt>(stmt).body);
            break;
        case StmtKind::Try: {
            const auto& node = as<TryStmt>(stmt);
            statements(node.body);
            for (const CatchClause& clause : node.catches) {
                declare(clause.name);
                statements(clause.body);
            }
            if (node.finally) statements(*node.finally);
            break;
        }
        case StmtKind::Throw:
            expression(as<ThrowStmt>(stmt).value);
            break;
        case StmtKind::Labeled:
            child(as<LabeledStmt>(stmt).body);
            break;
        }
    }

    void child(const StmtPtr& stmt) {
        if (stmt) statement(*stmt);
    }

    void expression(const ExprPtr& expr) {
        if (expr) expression(*expr);
    }

    // Past the depth limit the code generator reports the expression; here it is only not
    // looked into, so the native stack stays bounded.
    void expression(const Expr& expr) {
        if (m_depth >= maxTreeDepth) return;
        ++m_depth;
        expressionKind(expr);
        --m_depth;
    }

    void expressionKind(const Expr& expr) {
        switch (expr.kind) {
        case ExprKind::Number:
        case ExprKind::String:
        case ExprKind::Boolean:
        case ExprKind::Null:
        case ExprKind::Undefined:
            break;
        case ExprKind::This:
            m_usage.usesThis = true;
            break;
        case ExprKind::Super:
            m_usage.usesSuper = true;
            break;
        case ExprKind::Identifier:
            name(as<IdentifierExpr>(expr).name);
            break;
        case ExprKind::Array:
            for (const ExprPtr& element : as<ArrayExpr>(expr).elements)
                expression(element);
            break;
        case ExprKind::Object:
            for (const auto& property : as<ObjectExpr>(expr).properties)
                expression(property.second);
            break;
        case ExprKind::Function:
            nested(*as<FunctionExpr>(expr).function);
            break;
        case ExprKind::Unary:
            expression(as<UnaryExpr>(expr).operand);
            break;
        case ExprKind::Binary:
            expression(as<BinaryExpr>(expr).first);
            for (const BinaryOperand& next : as<BinaryExpr>(expr).rest)
                expression(next.operand);
            break;
        case ExprKind::Logical:
            for (const ExprPtr& operand : as<LogicalExpr>(expr).operands)
                expression(operand);
            break;
        case ExprKind::Assign:
            expression(as<AssignExpr>(expr).target);
            expression(as<AssignExpr>(expr).value);
            break;
        case ExprKind::Update:
            expression(as<UpdateExpr>(expr).target);
            break;
        case ExprKind::Conditional: {
            const auto& node = as<ConditionalExpr>(expr);
            expression(node.condition);
            expression(node.then);
            expression(node.otherwise);
            break;
        }
        case ExprKind::Call: {
            const auto& node = as<CallExpr>(expr);
            if (node.callee->kind == ExprKind::Identifier) {
                const std::string& callee = as<IdentifierExpr>(*node.callee).name;
                if (callee == "eval" || callee == "set") m_usage.usesEval = true;
            }
            expression(node.callee);
            for (const ExprPtr& argument : node.arguments)
                expression(argument);
            break;
        }
        case ExprKind::New:
            expression(as<NewExpr>(expr).callee);
            for (const ExprPtr& argument : as<NewExpr>(expr).arguments)
                expression(argument);
            break;
        case ExprKind::Member:
            expression(as<MemberExpr>(expr).object);
            break;
        case ExprKind::Index:
            expression(as<IndexExpr>(expr).object);
            expression(as<IndexExpr>(expr).index);
            break;
        case ExprKind::Comma:
            for (const ExprPtr& part : as<CommaExpr>(expr).expressions)
                expression(part);
            break;
        }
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
        m_used.insert(text);
    }

    void nested(const FunctionNode& function) {
        FunctionUsage inner = analyzeFunction(function, m_depth);
        m_usage.captured.insert(inner.freeNames.begin(), inner.freeNames.end());
        m_used.insert(inner.freeNames.begin(), inner.freeNames.end());
        if (inner.usesEval || inner.nestedUsesEval) m_usage.nestedUsesEval = true;
    }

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
    int m_depth;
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
