#pragma once
// The one recursive walk over the syntax tree that the read-only passes share (name analysis,
// class references): every node's children in source order, under the bound on nesting. A pass
// derives from AstWalker<Pass> and shadows the hooks it needs; the code generator emits as it
// goes and keeps its own walk.

#include "compiler/ast.h"

namespace ascompiler {

template <class Pass> class AstWalker {
public:
    void statements(const StmtList& list) {
        for (const StmtPtr& statement : list)
            this->statement(statement);
    }

    void statement(const StmtPtr& stmt) {
        if (stmt) statement(*stmt);
    }

    void statement(const Stmt& stmt) {
        if (!enter(stmt.position)) return;
        pass().visitStatement(stmt);
        --m_depth;
    }

    void expression(const ExprPtr& expr) {
        if (expr) expression(*expr);
    }

    void expression(const Expr& expr) {
        if (!enter(expr.position)) return;
        pass().visitExpression(expr);
        --m_depth;
    }

protected:
    // `depth` is how deep the enclosing code already is: a nested function continues its count.
    explicit AstWalker(int depth = 0)
        : m_depth(depth) {}

    // Counts the node being visited and those around it.
    int depth() const { return m_depth; }

    // ----- hooks: a pass shadows these ---------------------------------------------------------

    // What a pass does at each node; the default only goes on into the children.
    void visitStatement(const Stmt& stmt) { walkChildren(stmt); }
    void visitExpression(const Expr& expr) { walkChildren(expr); }
    // A function's body is its own scope: the walk hands the function over instead of entering it.
    void visitFunction(const FunctionNode&) {}
    // Called before the declarator's initializer.
    void visitDeclarator(const VarDeclarator&) {}
    // Called after the try body, before the clause's own body.
    void visitCatch(const CatchClause&) {}
    // A node past maxTreeDepth is not entered; the pass may report it.
    void tooDeep(const SourcePosition&) {}

    // The children of a statement in source order. Imports and classes have none here: a class
    // body is made of member declarations, which the passes that need it read themselves.
    void walkChildren(const Stmt& stmt) {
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
                pass().visitDeclarator(declarator);
                expression(declarator.init);
            }
            break;
        case StmtKind::Function:
            pass().visitFunction(*as<FunctionStmt>(stmt).function);
            break;
        case StmtKind::Block:
            statements(as<BlockStmt>(stmt).body);
            break;
        case StmtKind::If: {
            const auto& node = as<IfStmt>(stmt);
            expression(node.condition);
            statement(node.then);
            statement(node.otherwise);
            break;
        }
        case StmtKind::While:
            expression(as<WhileStmt>(stmt).condition);
            statement(as<WhileStmt>(stmt).body);
            break;
        case StmtKind::DoWhile:
            statement(as<DoWhileStmt>(stmt).body);
            expression(as<DoWhileStmt>(stmt).condition);
            break;
        case StmtKind::For: {
            const auto& node = as<ForStmt>(stmt);
            statement(node.init);
            expression(node.condition);
            expression(node.update);
            statement(node.body);
            break;
        }
        case StmtKind::ForIn: {
            const auto& node = as<ForInStmt>(stmt);
            expression(node.target);
            expression(node.object);
            statement(node.body);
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
            statement(as<WithStmt>(stmt).body);
            break;
        case StmtKind::TellTarget:
            expression(as<TellTargetStmt>(stmt).target);
            statement(as<TellTargetStmt>(stmt).body);
            break;
        case StmtKind::Try: {
            const auto& node = as<TryStmt>(stmt);
            statements(node.body);
            for (const CatchClause& clause : node.catches) {
                pass().visitCatch(clause);
                statements(clause.body);
            }
            if (node.finally) statements(*node.finally);
            break;
        }
        case StmtKind::Throw:
            expression(as<ThrowStmt>(stmt).value);
            break;
        case StmtKind::Labeled:
            statement(as<LabeledStmt>(stmt).body);
            break;
        }
    }

    // The children of an expression in evaluation order.
    void walkChildren(const Expr& expr) {
        switch (expr.kind) {
        case ExprKind::Number:
        case ExprKind::String:
        case ExprKind::Boolean:
        case ExprKind::Null:
        case ExprKind::Undefined:
        case ExprKind::This:
        case ExprKind::Super:
        case ExprKind::Identifier:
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
            pass().visitFunction(*as<FunctionExpr>(expr).function);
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

private:
    Pass& pass() { return static_cast<Pass&>(*this); }

    bool enter(const SourcePosition& position) {
        if (m_depth >= maxTreeDepth) {
            pass().tooDeep(position);
            return false;
        }
        ++m_depth;
        return true;
    }

    int m_depth;
};

} // namespace ascompiler
