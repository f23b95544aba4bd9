#pragma once
// The syntax tree the parser builds and the code generator walks. Plain data: each node records
// where it came from so later passes can report errors at the right place.

#include "compiler/source_position.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ascompiler {

struct Expr;
struct Stmt;

// Deletes an expression tree without recursing into it, so a tree of any depth (a member chain of
// a million links in generated code) is freed on a bounded native stack.
struct ExprDeleter {
    ExprDeleter() = default;
    template <class T> ExprDeleter(std::default_delete<T>) {} // from std::make_unique
    void operator()(Expr* expr) const;
};
using ExprPtr = std::unique_ptr<Expr, ExprDeleter>;
using StmtPtr = std::unique_ptr<Stmt>;
using StmtList = std::vector<StmtPtr>;

// The deepest nesting of statements and expressions that the recursive passes walk. The parser
// keeps ordinary code far below it; a tree built past it (chains inside chains) is reported as
// "expression too deeply nested" instead of exhausting the native stack.
constexpr int maxTreeDepth = 1500;

// ----- expressions ----------------------------------------------------------------------------

enum class ExprKind {
    Number,
    String,
    Boolean,
    Null,
    Undefined,
    Identifier,
    This,
    Super,
    Array,
    Object,
    Function,
    Unary,
    Binary,
    Logical,
    Assign,
    Update,
    Conditional,
    Call,
    New,
    Member,
    Index,
    Comma,
};

struct Expr {
    Expr(ExprKind kind, SourcePosition position)
        : kind(kind)
        , position(std::move(position)) {}
    virtual ~Expr() = default;

    // Moves the direct subexpressions out (for ExprDeleter); the node keeps the rest.
    virtual void releaseChildren(std::vector<ExprPtr>&) {}

    const ExprKind kind;
    SourcePosition position;
};

template <ExprKind K> struct ExprOf : Expr {
    static constexpr ExprKind staticKind = K;
    explicit ExprOf(SourcePosition position)
        : Expr(K, std::move(position)) {}
};

struct NumberExpr : ExprOf<ExprKind::Number> {
    using ExprOf::ExprOf;
    double value = 0;
};
struct StringExpr : ExprOf<ExprKind::String> {
    using ExprOf::ExprOf;
    std::string value;
};
struct BooleanExpr : ExprOf<ExprKind::Boolean> {
    using ExprOf::ExprOf;
    bool value = false;
};
struct NullExpr : ExprOf<ExprKind::Null> {
    using ExprOf::ExprOf;
};
struct UndefinedExpr : ExprOf<ExprKind::Undefined> {
    using ExprOf::ExprOf;
};
struct IdentifierExpr : ExprOf<ExprKind::Identifier> {
    using ExprOf::ExprOf;
    std::string name;
};
struct ThisExpr : ExprOf<ExprKind::This> {
    using ExprOf::ExprOf;
};
struct SuperExpr : ExprOf<ExprKind::Super> {
    using ExprOf::ExprOf;
};
struct ArrayExpr : ExprOf<ExprKind::Array> {
    using ExprOf::ExprOf;
    std::vector<ExprPtr> elements; // a hole is an UndefinedExpr
    void releaseChildren(std::vector<ExprPtr>& out) override {
        for (ExprPtr& element : elements)
            out.push_back(std::move(element));
    }
};
struct ObjectExpr : ExprOf<ExprKind::Object> {
    using ExprOf::ExprOf;
    std::vector<std::pair<std::string, ExprPtr>> properties;
    void releaseChildren(std::vector<ExprPtr>& out) override {
        for (auto& property : properties)
            out.push_back(std::move(property.second));
    }
};

struct TypeName {
    std::string name; // dotted, as written; empty when the declaration has no type
    SourcePosition position;
};

struct Parameter {
    std::string name;
    TypeName type;
    SourcePosition position;
};

struct FunctionNode {
    std::string name; // empty for an anonymous function
    std::vector<Parameter> parameters;
    TypeName returnType;
    StmtList body;
    bool hasBody = true; // interface methods have none
    SourcePosition position;
};

struct FunctionExpr : ExprOf<ExprKind::Function> {
    using ExprOf::ExprOf;
    std::shared_ptr<FunctionNode> function;
};

enum class UnaryOp { Negate, Plus, Not, BitNot, Typeof, Void, Delete };
struct UnaryExpr : ExprOf<ExprKind::Unary> {
    using ExprOf::ExprOf;
    UnaryOp op = UnaryOp::Not;
    ExprPtr operand;
    void releaseChildren(std::vector<ExprPtr>& out) override { out.push_back(std::move(operand)); }
};

enum class BinaryOp {
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    ShiftLeft,
    ShiftRight,
    UnsignedShiftRight,
    BitAnd,
    BitOr,
    BitXor,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Equal,
    NotEqual,
    StrictEqual,
    StrictNotEqual,
    Instanceof,
};
// Operators of one precedence level associate to the left, so `a + b - c + ...` is one node
// holding its operands in order rather than a tree as deep as the chain is long: generated code
// chains thousands of terms, and every pass walks a flat list on a flat stack.
struct BinaryOperand {
    BinaryOp op = BinaryOp::Add; // applied to the value so far and this operand
    ExprPtr operand;
    SourcePosition position; // of the operator
};
struct BinaryExpr : ExprOf<ExprKind::Binary> {
    using ExprOf::ExprOf;
    ExprPtr first;
    std::vector<BinaryOperand> rest; // at least one
    void releaseChildren(std::vector<ExprPtr>& out) override {
        out.push_back(std::move(first));
        for (BinaryOperand& next : rest)
            out.push_back(std::move(next.operand));
    }
};

// `a && b && ...` or `a || b || ...`, flat for the same reason.
struct LogicalExpr : ExprOf<ExprKind::Logical> {
    using ExprOf::ExprOf;
    bool isAnd = true;             // && or ||
    std::vector<ExprPtr> operands; // at least two
    void releaseChildren(std::vector<ExprPtr>& out) override {
        for (ExprPtr& operand : operands)
            out.push_back(std::move(operand));
    }
};

struct AssignExpr : ExprOf<ExprKind::Assign> {
    using ExprOf::ExprOf;
    std::optional<BinaryOp> op; // set for compound assignment such as +=
    ExprPtr target;
    ExprPtr value;
    void releaseChildren(std::vector<ExprPtr>& out) override {
        out.push_back(std::move(target));
        out.push_back(std::move(value));
    }
};

struct UpdateExpr : ExprOf<ExprKind::Update> {
    using ExprOf::ExprOf;
    bool increment = true;
    bool prefix = true;
    ExprPtr target;
    void releaseChildren(std::vector<ExprPtr>& out) override { out.push_back(std::move(target)); }
};

struct ConditionalExpr : ExprOf<ExprKind::Conditional> {
    using ExprOf::ExprOf;
    ExprPtr condition;
    ExprPtr then;
    ExprPtr otherwise;
    void releaseChildren(std::vector<ExprPtr>& out) override {
        out.push_back(std::move(condition));
        out.push_back(std::move(then));
        out.push_back(std::move(otherwise));
    }
};

struct CallExpr : ExprOf<ExprKind::Call> {
    using ExprOf::ExprOf;
    ExprPtr callee;
    std::vector<ExprPtr> arguments;
    void releaseChildren(std::vector<ExprPtr>& out) override {
        out.push_back(std::move(callee));
        for (ExprPtr& argument : arguments)
            out.push_back(std::move(argument));
    }
};

struct NewExpr : ExprOf<ExprKind::New> {
    using ExprOf::ExprOf;
    ExprPtr callee;
    std::vector<ExprPtr> arguments;
    void releaseChildren(std::vector<ExprPtr>& out) override {
        out.push_back(std::move(callee));
        for (ExprPtr& argument : arguments)
            out.push_back(std::move(argument));
    }
};

struct MemberExpr : ExprOf<ExprKind::Member> {
    using ExprOf::ExprOf;
    ExprPtr object;
    std::string name;
    void releaseChildren(std::vector<ExprPtr>& out) override { out.push_back(std::move(object)); }
};

struct IndexExpr : ExprOf<ExprKind::Index> {
    using ExprOf::ExprOf;
    ExprPtr object;
    ExprPtr index;
    void releaseChildren(std::vector<ExprPtr>& out) override {
        out.push_back(std::move(object));
        out.push_back(std::move(index));
    }
};

struct CommaExpr : ExprOf<ExprKind::Comma> {
    using ExprOf::ExprOf;
    std::vector<ExprPtr> expressions; // evaluated in order; the last is the value
    void releaseChildren(std::vector<ExprPtr>& out) override {
        for (ExprPtr& expression : expressions)
            out.push_back(std::move(expression));
    }
};

// ----- statements -----------------------------------------------------------------------------

enum class StmtKind {
    Empty,
    Expression,
    Var,
    Function,
    Block,
    If,
    While,
    DoWhile,
    For,
    ForIn,
    Switch,
    Break,
    Continue,
    Return,
    With,
    TellTarget,
    Try,
    Throw,
    Labeled,
    Class,
    Import,
};

struct Stmt {
    Stmt(StmtKind kind, SourcePosition position)
        : kind(kind)
        , position(std::move(position)) {}
    virtual ~Stmt() = default;

    const StmtKind kind;
    SourcePosition position;
};

template <StmtKind K> struct StmtOf : Stmt {
    static constexpr StmtKind staticKind = K;
    explicit StmtOf(SourcePosition position)
        : Stmt(K, std::move(position)) {}
};

struct EmptyStmt : StmtOf<StmtKind::Empty> {
    using StmtOf::StmtOf;
};
struct ExpressionStmt : StmtOf<StmtKind::Expression> {
    using StmtOf::StmtOf;
    ExprPtr expression;
};

struct VarDeclarator {
    std::string name;
    TypeName type;
    ExprPtr init;
    SourcePosition position;
};
struct VarStmt : StmtOf<StmtKind::Var> {
    using StmtOf::StmtOf;
    std::vector<VarDeclarator> declarations;
};

struct FunctionStmt : StmtOf<StmtKind::Function> {
    using StmtOf::StmtOf;
    std::shared_ptr<FunctionNode> function;
};

struct BlockStmt : StmtOf<StmtKind::Block> {
    using StmtOf::StmtOf;
    StmtList body;
};

struct IfStmt : StmtOf<StmtKind::If> {
    using StmtOf::StmtOf;
    ExprPtr condition;
    StmtPtr then;
    StmtPtr otherwise;
};

struct WhileStmt : StmtOf<StmtKind::While> {
    using StmtOf::StmtOf;
    ExprPtr condition;
    StmtPtr body;
};

struct DoWhileStmt : StmtOf<StmtKind::DoWhile> {
    using StmtOf::StmtOf;
    StmtPtr body;
    ExprPtr condition;
};

struct ForStmt : StmtOf<StmtKind::For> {
    using StmtOf::StmtOf;
    StmtPtr init; // a VarStmt or ExpressionStmt, or null
    ExprPtr condition;
    ExprPtr update;
    StmtPtr body;
};

struct ForInStmt : StmtOf<StmtKind::ForIn> {
    using StmtOf::StmtOf;
    bool declares = false; // `for (var k in o)`
    std::string variable;  // the declared name when `declares`
    ExprPtr target;        // otherwise the reference that receives each name
    ExprPtr object;
    StmtPtr body;
};

struct SwitchCase {
    ExprPtr test; // null for `default`
    StmtList body;
    SourcePosition position;
};
struct SwitchStmt : StmtOf<StmtKind::Switch> {
    using StmtOf::StmtOf;
    ExprPtr discriminant;
    std::vector<SwitchCase> cases;
};

struct BreakStmt : StmtOf<StmtKind::Break> {
    using StmtOf::StmtOf;
    std::string label;
};
struct ContinueStmt : StmtOf<StmtKind::Continue> {
    using StmtOf::StmtOf;
    std::string label;
};
struct ReturnStmt : StmtOf<StmtKind::Return> {
    using StmtOf::StmtOf;
    ExprPtr value;
};

struct WithStmt : StmtOf<StmtKind::With> {
    using StmtOf::StmtOf;
    ExprPtr object;
    StmtPtr body;
};

struct TellTargetStmt : StmtOf<StmtKind::TellTarget> {
    using StmtOf::StmtOf;
    ExprPtr target;
    StmtPtr body;
};

struct CatchClause {
    std::string name;
    TypeName type;
    StmtList body;
    SourcePosition position;
};
struct TryStmt : StmtOf<StmtKind::Try> {
    using StmtOf::StmtOf;
    StmtList body;
    std::vector<CatchClause> catches;
    std::optional<StmtList> finally;
};

struct ThrowStmt : StmtOf<StmtKind::Throw> {
    using StmtOf::StmtOf;
    ExprPtr value;
};

struct LabeledStmt : StmtOf<StmtKind::Labeled> {
    using StmtOf::StmtOf;
    std::string label;
    StmtPtr body;
};

enum class MemberKind { Variable, Method, Getter, Setter };
struct ClassMember {
    MemberKind kind = MemberKind::Variable;
    std::string name;
    bool isStatic = false;
    bool isPrivate = false;
    TypeName type;                          // of a variable
    ExprPtr init;                           // of a variable, may be null
    std::shared_ptr<FunctionNode> function; // of a method or accessor
    SourcePosition position;
};

struct ClassStmt : StmtOf<StmtKind::Class> {
    using StmtOf::StmtOf;
    bool isInterface = false;
    bool isDynamic = false;
    // Describes a class that exists at run time (the player's own, or one defined elsewhere):
    // its members are known for checks, and no code is made for it.
    bool isIntrinsic = false;
    std::string name; // fully qualified, dotted
    TypeName superclass;
    std::vector<TypeName> interfaces; // implemented, or extended by an interface
    std::vector<ClassMember> members;
};

struct ImportStmt : StmtOf<StmtKind::Import> {
    using StmtOf::StmtOf;
    std::string name; // dotted; ends in ".*" for a whole package
};

// The parse of one file, with the files it included spliced in where they were named.
struct Program {
    StmtList body;
};

// Downcasts a node whose kind was checked.
template <class T, class Node> T& as(Node& node) {
    return static_cast<T&>(node);
}
template <class T, class Node> const T& as(const Node& node) {
    return static_cast<const T&>(node);
}

} // namespace ascompiler
