#pragma once
// Turns syntax trees into the actions of one block. The implementation is split by concern:
// codegen.cpp (scopes, functions, names), expressions.cpp, statements.cpp, builtins.cpp and
// classes.cpp.

#include "compiler/analysis.h"
#include "compiler/assembler.h"
#include "compiler/ast.h"
#include "compiler/class_table.h"
#include "compiler/diagnostics.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ascompiler {

// Reports a literal of one primitive type given to a variable declared with another.
void checkLiteralType(Diagnostics& diagnostics, const TypeName& type, const Expr* init);

// Code that runs before a function's body (a constructor's super call and initialisers), and
// whether it needs `this` or `super`, so only what is used gets preloaded.
struct FunctionPrologue {
    std::function<void()> emit;
    bool usesThis = false;
    bool usesSuper = false;
};

class CodeGenerator {
public:
    CodeGenerator(Diagnostics& diagnostics, const ClassTable& classes);

    // Top-level code of a frame, clip event or button script.
    void compileProgram(const StmtList& body, std::vector<std::string> imports);
    // One class or interface, as the init script that defines it.
    void compileClass(const ClassStmt& declaration, std::vector<std::string> imports);

    [[nodiscard]] engine::Result<std::vector<std::uint8_t>> finish(bool useConstantPool);

private:
    // ----- scopes -----
    enum class ControlKind { Loop, ForIn, Switch, Block, Finally };
    struct Control {
        ControlKind kind;
        std::vector<std::string> labels;
        Label breakLabel;
        std::optional<Label> continueLabel;
        const StmtList* finallyBody = nullptr;
    };
    struct ClassContext {
        const ClassStmt* declaration = nullptr;
        std::string fullName;
        const NameResolver* names = nullptr;
    };
    struct Scope {
        bool isFunction = false;
        bool isStatic = false; // a static method: no instance members by bare name
        bool returnsVoid = false;
        std::map<std::string, std::uint8_t> registers; // locals kept in registers
        std::set<std::string> namedLocals;             // locals kept as named variables
        std::map<std::string, std::uint8_t> implicit;  // this, arguments, super, _root...
        std::vector<std::uint8_t> freeTemps;
        int nextRegister = 1;
        int registerLimit = 255; // first register that may not be used
        int highestRegister = 0;
        std::vector<Control> control;
        Label endLabel; // top level: `return` jumps here
    };

    Scope& scope() { return *m_scopes.back(); }
    std::optional<std::uint8_t> allocateTemp();
    void releaseTemp(std::uint8_t reg);
    struct TempGuard;

    void error(const SourcePosition& position, std::string message);

    // Counts the recursion of emitExpr and emitStatement; past maxTreeDepth it reports once and
    // the subtree is not emitted (the block fails to compile).
    class DepthGuard {
    public:
        DepthGuard(CodeGenerator& generator, const SourcePosition& position);
        ~DepthGuard();
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        CodeGenerator& m_generator;

    public:
        const bool ok;
    };

    // ----- functions and names (codegen.cpp) -----
    void emitFunction(const FunctionNode& function, const std::string& definedName, bool isMethod,
                      bool isStatic, const FunctionPrologue& prologue = {});
    void hoistFunctions(const StmtList& body);
    std::optional<std::uint8_t> registerOf(const std::string& name) const;
    bool isDeclaredLocal(const std::string& name) const;
    std::string instanceMemberOwner(const std::string& name) const;
    std::string staticMemberOwner(const std::string& name) const;
    // For a bare name that is a member of the class being compiled, pushes the object that holds
    // it (this, or the owning class) and returns true; otherwise pushes nothing.
    bool emitMemberHolder(const std::string& name);
    std::string resolveClass(const std::string& name) const;
    void emitPath(const std::string& dottedPath);
    void emitGlobalPath(const std::string& dottedPath);
    void emitThis();
    void emitImplicit(const std::string& name);
    void emitReadName(const std::string& name, const SourcePosition& position);
    void emitDeclareLocal(const std::string& name, const Expr* init);
    void emitStoreToName(const std::string& name); // value on the stack is consumed

    // ----- expressions (expressions.cpp) -----
    void emitExpr(const Expr& expr, bool want = true);
    void emitCondition(const Expr& expr, Label whenFalse);
    void emitBinary(const BinaryExpr& expr);
    void emitBinaryOp(BinaryOp op);
    void emitUnary(const UnaryExpr& expr, bool want);
    void emitLogical(const LogicalExpr& expr, bool want);
    void emitConditional(const ConditionalExpr& expr, bool want);
    void emitAssign(const AssignExpr& expr, bool want);
    void emitUpdate(const UpdateExpr& expr, bool want);
    void emitCall(const CallExpr& expr, bool want);
    bool isCast(const CallExpr& call) const;
    // The class a dotted name (C, a.b.C) names, when it names one of ours or the player's and no
    // variable or member of the same name hides it; "" otherwise.
    std::string classNamedBy(const Expr& expr) const;
    // Pushes the object of `C.name`. Statics are not inherited at run time: when C names a class
    // and a class above it declares the static `name`, the object is that class.
    void emitMemberObject(const MemberExpr& member);
    std::string inheritedStaticOwner(const MemberExpr& member) const;
    void emitNew(const NewExpr& expr);
    void emitArguments(const std::vector<ExprPtr>& arguments);

    struct Reference {
        enum class Kind { Register, Variable, Member } kind = Kind::Variable;
        std::uint8_t reg = 0;
        std::string name;             // Variable, or a Member's constant key
        const Expr* object = nullptr; // Member: null means `this`
        std::string objectPath;       // Member on a class path (static members)
        const Expr* key = nullptr;    // Member with a computed key
        std::optional<std::uint8_t> objectTemp, keyTemp;
    };
    Reference resolveReference(const Expr& target);
    void emitReferenceObject(Reference& reference, bool twice);
    void emitReferenceObjectAgain(const Reference& reference);
    void releaseReference(Reference& reference);

    // ----- statements (statements.cpp) -----
    void emitStatements(const StmtList& body);
    void emitStatement(const Stmt& stmt);
    void emitVar(const VarStmt& stmt);
    void emitIf(const IfStmt& stmt);
    void emitWhile(const WhileStmt& stmt);
    void emitDoWhile(const DoWhileStmt& stmt);
    void emitFor(const ForStmt& stmt);
    void emitForIn(const ForInStmt& stmt);
    void emitSwitch(const SwitchStmt& stmt);
    void emitJumpOut(const Stmt& stmt, const std::string& label, bool isBreak);
    void emitReturn(const ReturnStmt& stmt);
    void emitWith(const WithStmt& stmt);
    void emitTellTarget(const TellTargetStmt& stmt);
    void emitTry(const TryStmt& stmt);
    void emitCatchClauses(const TryStmt& stmt, std::uint8_t caught, Label done);
    void emitUnwind(std::size_t downTo, bool isJump);
    void emitDrainEnumeration();
    std::vector<std::string> takePendingLabels();

    // ----- built-in functions (builtins.cpp) -----
    bool emitBuiltinCall(const CallExpr& call, const std::string& name, bool want);

    // ----- classes (classes.cpp) -----
    void emitPackages(const std::string& fullName);
    void emitClassBody(const ClassStmt& declaration, std::uint8_t classRegister,
                       std::uint8_t prototypeRegister);
    void emitConstructor(const ClassStmt& declaration);
    void checkClass(const ClassStmt& declaration);

    Diagnostics& m_diagnostics;
    const ClassTable& m_classes;
    Assembler m_assembler;
    std::vector<std::unique_ptr<Scope>> m_scopes;
    std::optional<ClassContext> m_class;
    std::unique_ptr<NameResolver> m_names;
    std::vector<std::string> m_pendingLabels;
    std::set<const Stmt*> m_hoisted; // function declarations already emitted at the body's top
    int m_depth = 0;
    bool m_reportedDepth = false;
};

} // namespace ascompiler
