#include "compiler/class_references.h"

#include "compiler/analysis.h"

#include <set>

namespace ascompiler {

namespace {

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

class Collector {
public:
    explicit Collector(Diagnostics& diagnostics)
        : m_diagnostics(diagnostics) {}

    std::vector<ClassReference> take() { return std::move(m_references); }

    void topLevel(const StmtList& body) {
        FunctionUsage usage = analyzeBody(body);
        m_scopes.emplace_back(usage.declared.begin(), usage.declared.end());
        statements(body);
        m_scopes.pop_back();
    }

private:
    struct DepthGuard {
        Collector& collector;
        bool ok;
        DepthGuard(Collector& c, const SourcePosition& position)
            : collector(c)
            , ok(++c.m_depth <= maxTreeDepth) {
            if (!ok && !c.m_reportedDepth) {
                c.m_reportedDepth = true;
                c.m_diagnostics.error(position, "expression too deeply nested");
            }
        }
        ~DepthGuard() { --collector.m_depth; }
    };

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
        if (isLocal(path.front())) return;
        m_references.push_back(
            {ClassReference::Kind::Expression, std::move(path), position, m_inStatic});
    }

    void statements(const StmtList& list) {
        for (const StmtPtr& statement : list)
            child(statement);
    }

    void child(const StmtPtr& stmt) {
        if (stmt) statement(*stmt);
    }

    void function(const FunctionNode& node) {
        for (const Parameter& parameter : node.parameters)
            type(parameter.type);
        type(node.returnType);
        FunctionUsage usage = analyzeFunction(node, m_depth);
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
                m_inStatic = member.isStatic;
                expression(member.init);
                m_inStatic = false;
            } else if (member.function) {
                function(*member.function);
            }
        }
        m_scopes.pop_back();
    }

    void statement(const Stmt& stmt) {
        DepthGuard guard(*this, stmt.position);
        if (!guard.ok) return;
        switch (stmt.kind) {
        case StmtKind::Empty:
        case StmtKind::Break:
        case StmtKind::Continue:
            break;
        case StmtKind::Import: {
            const std::string& imported = as<ImportStmt>(stmt).name;
            if (imported.size() < 2 || imported.compare(imported.size() - 2, 2, ".*") != 0)
                m_references.push_back(
                    {ClassReference::Kind::Type, splitDotted(imported), stmt.position, false});
            break;
        }
        case StmtKind::Class:
            classBody(as<ClassStmt>(stmt));
            break;
        case StmtKind::Expression:
            expression(as<ExpressionStmt>(stmt).expression);
            break;
        case StmtKind::Var:
            for (const VarDeclarator& declarator : as<VarStmt>(stmt).declarations) {
                type(declarator.type);
                expression(declarator.init);
            }
            break;
        case StmtKind::Function:
            function(*as<FunctionStmt>(stmt).function);
            break;
        case StmtKind::Block:
            statements(as<BlockStmt>(stmt).body);
            break;
        case StmtKind::If:
            expression(as<IfStmt>(stmt).condition);
            child(as<IfStmt>(stmt).then);
            child(as<IfStmt>(stmt).otherwise);
            break;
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
            expression(as<WithStmt>(stmt).object);
            child(as<WithStmt>(stmt).body);
            break;
        case StmtKind::TellTarget:
            expression(as<TellTargetStmt>(stmt).target);
            child(as<TellTargetStmt>(stmt).body);
            break;
        case StmtKind::Try: {
            const auto& node = as<TryStmt>(stmt);
            statements(node.body);
            for (const CatchClause& clause : node.catches) {
                type(clause.type);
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

    void expression(const ExprPtr& expr) {
        if (expr) expression(*expr);
    }

    void expression(const Expr& expr) {
        DepthGuard guard(*this, expr.position);
        if (!guard.ok) return;
        switch (expr.kind) {
        case ExprKind::Number:
        case ExprKind::String:
        case ExprKind::Boolean:
        case ExprKind::Null:
        case ExprKind::Undefined:
        case ExprKind::This:
        case ExprKind::Super:
            break;
        case ExprKind::Identifier:
            name({as<IdentifierExpr>(expr).name}, expr.position);
            break;
        case ExprKind::Member: {
            // a.b.C.d: the names down to the root, which may start a class path.
            std::vector<std::string> reversed;
            const Expr* node = &expr;
            while (node->kind == ExprKind::Member) {
                reversed.push_back(as<MemberExpr>(*node).name);
                node = as<MemberExpr>(*node).object.get();
            }
            if (node->kind != ExprKind::Identifier) {
                expression(*node);
                break;
            }
            reversed.push_back(as<IdentifierExpr>(*node).name);
            name({reversed.rbegin(), reversed.rend()}, node->position);
            break;
        }
        case ExprKind::Array:
            for (const ExprPtr& element : as<ArrayExpr>(expr).elements)
                expression(element);
            break;
        case ExprKind::Object:
            for (const auto& property : as<ObjectExpr>(expr).properties)
                expression(property.second);
            break;
        case ExprKind::Function:
            function(*as<FunctionExpr>(expr).function);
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
        case ExprKind::Conditional:
            expression(as<ConditionalExpr>(expr).condition);
            expression(as<ConditionalExpr>(expr).then);
            expression(as<ConditionalExpr>(expr).otherwise);
            break;
        case ExprKind::Call:
            expression(as<CallExpr>(expr).callee);
            for (const ExprPtr& argument : as<CallExpr>(expr).arguments)
                expression(argument);
            break;
        case ExprKind::New:
            expression(as<NewExpr>(expr).callee);
            for (const ExprPtr& argument : as<NewExpr>(expr).arguments)
                expression(argument);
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

    Diagnostics& m_diagnostics;
    std::vector<ClassReference> m_references;
    std::vector<std::set<std::string>> m_scopes;
    bool m_inStatic = false;
    int m_depth = 0;
    bool m_reportedDepth = false;
};

} // namespace

std::vector<ClassReference> collectClassReferences(const StmtList& body, Diagnostics& diagnostics) {
    Collector collector(diagnostics);
    collector.topLevel(body);
    return collector.take();
}

} // namespace ascompiler
