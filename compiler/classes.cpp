/*
 * Turns one class or interface declaration into the bytecode that defines it at run time.
 * compileClass checks the declaration, creates missing package objects and jumps to the end if the
 * class is already there; otherwise it stores the constructor function, links superclass and
 * interfaces, and fills in the members through two registers that hold the class and its
 * prototype. Variables are split: static or constant initialisers run once, from emitClassBody,
 * and the others run in each construction, from emitConstructor. The order of pushes matters
 * throughout, as operations take their operands from the stack, last pushed first.
 */
#include "compiler/codegen.h"

namespace ascompiler {

using swf::ActionCode;

namespace {

// emitConstructor and emitClassBody split the instance variables by this test, so an initialiser
// is emitted in just one of them. `5` and `-5` can sit on the prototype and be shared; `[]` is
// made anew for each instance.
bool isConstant(const Expr& expr) {
    switch (expr.kind) {
    case ExprKind::Number:
    case ExprKind::String:
    case ExprKind::Boolean:
    case ExprKind::Null:
    case ExprKind::Undefined:
        return true;
    case ExprKind::Unary: {
        const auto& unary = as<UnaryExpr>(expr);
        return (unary.op == UnaryOp::Negate || unary.op == UnaryOp::Plus) &&
               unary.operand->kind == ExprKind::Number;
    }
    default:
        return false;
    }
}

bool callsSuperConstructor(const StmtList& body) {
    for (const StmtPtr& statement : body) {
        if (!statement || statement->kind != StmtKind::Expression) continue;
        const Expr& expr = *as<ExpressionStmt>(*statement).expression;
        if (expr.kind == ExprKind::Call && as<CallExpr>(expr).callee->kind == ExprKind::Super)
            return true;
    }
    return false;
}

// The declared name may carry a package, so for `a.b.C` the constructor is the non-static method
// `C`. The result points into declaration.members, which lets emitClassBody skip it by address;
// null means none was written.
const ClassMember* findConstructor(const ClassStmt& declaration) {
    const std::string shortName = shortNameOf(declaration.name);
    for (const ClassMember& member : declaration.members)
        if (member.kind == MemberKind::Method && !member.isStatic && member.name == shortName)
            return &member;
    return nullptr;
}

} // namespace

void CodeGenerator::compileClass(const ClassStmt& declaration, std::vector<std::string> imports) {
    m_names = std::make_unique<NameResolver>(m_classes.existence(), packageOf(declaration.name),
                                             std::move(imports));
    m_class = ClassContext{&declaration, declaration.name, m_names.get()};
    auto top = std::make_unique<Scope>();
    top->nextRegister = 1;
    top->registerLimit = 4;
    top->endLabel = m_assembler.newLabel();
    m_scopes.push_back(std::move(top));

    checkClass(declaration);
    emitPackages(declaration.name);
    // Defined once: a second copy of the class in another movie leaves the first in place.
    Label end = scope().endLabel;
    emitGlobalPath(declaration.name);
    m_assembler.branch(ActionCode::If, end);

    const std::string package = packageOf(declaration.name);
    const std::string shortName = shortNameOf(declaration.name);
    // SetMember takes object, name and value, so the owner and the short name go first and wait
    // under the function that either branch pushes.
    emitPath(package.empty() ? "_global" : "_global." + package);
    m_assembler.pushString(shortName);

    if (declaration.isInterface) {
        FunctionNode empty;
        empty.position = declaration.position;
        emitFunction(empty, "", false, false);
        m_assembler.op(ActionCode::SetMember);
        if (!declaration.interfaces.empty()) {
            // Pushed in reverse so that they come off in the order written: a list `A, B` pushes
            // B, A, 2 and then the class.
            for (auto it = declaration.interfaces.rbegin(); it != declaration.interfaces.rend();
                 ++it) {
                std::string resolved = resolveClass(it->name);
                emitPath(resolved.empty() ? it->name : resolved);
            }
            m_assembler.pushNumber(static_cast<double>(declaration.interfaces.size()));
            // This branch keeps no register for the class, so it is read back from where SetMember
            // has just put it.
            emitGlobalPath(declaration.name);
            m_assembler.op(ActionCode::ImplementsOp);
        }
    } else {
        std::uint8_t classRegister = *allocateTemp();
        std::uint8_t prototypeRegister = *allocateTemp();
        emitConstructor(declaration);
        // Storing to a register leaves the value on the stack, where SetMember still needs it.
        m_assembler.storeRegister(classRegister);
        m_assembler.op(ActionCode::SetMember);
        if (!declaration.superclass.name.empty()) {
            m_assembler.pushRegister(classRegister);
            std::string resolved = resolveClass(declaration.superclass.name);
            emitPath(resolved.empty() ? declaration.superclass.name : resolved);
            m_assembler.op(ActionCode::Extends);
        }
        // Read only after Extends, which gives the class a new prototype object; a register filled
        // earlier would hold the old one, and the members would land there.
        m_assembler.pushRegister(classRegister);
        m_assembler.pushString("prototype");
        m_assembler.op(ActionCode::GetMember);
        m_assembler.storeRegister(prototypeRegister);
        m_assembler.op(ActionCode::Pop);
        if (!declaration.interfaces.empty()) {
            for (auto it = declaration.interfaces.rbegin(); it != declaration.interfaces.rend();
                 ++it) {
                std::string resolved = resolveClass(it->name);
                emitPath(resolved.empty() ? it->name : resolved);
            }
            m_assembler.pushNumber(static_cast<double>(declaration.interfaces.size()));
            m_assembler.pushRegister(classRegister);
            m_assembler.op(ActionCode::ImplementsOp);
        }
        emitClassBody(declaration, classRegister, prototypeRegister);
        // The prototype's members stay out of for-in, as the player's own classes do.
        m_assembler.pushNumber(1);
        m_assembler.pushNull();
        m_assembler.pushRegister(prototypeRegister);
        m_assembler.pushNumber(3);
        m_assembler.pushString("ASSetPropFlags");
        // Arguments are pushed last first, so this is ASSetPropFlags(prototype, null, 1): null
        // means all properties and 1 hides them from for-in. It has to follow emitClassBody, since
        // members added later would not be covered.
        m_assembler.op(ActionCode::CallFunction);
        m_assembler.op(ActionCode::Pop);
    }
    m_assembler.bind(end);
    m_scopes.pop_back();
    m_class.reset();
}

// _global.a = _global.a || new Object(), for each package level that is not there yet.
void CodeGenerator::emitPackages(const std::string& fullName) {
    const std::string package = packageOf(fullName);
    if (package.empty()) return;
    std::string path;
    std::size_t start = 0;
    // For `a.b.C` the rounds are `a` on _global, then `b` on _global.a. Outer levels come first
    // because an owner must exist before a member is set on it; a package object already there
    // keeps its contents.
    while (start <= package.size()) {
        std::size_t dot = package.find('.', start);
        std::string part =
            package.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        std::string owner = path.empty() ? "_global" : "_global." + path;
        path = path.empty() ? part : path + "." + part;
        Label exists = m_assembler.newLabel();
        emitGlobalPath(path);
        m_assembler.branch(ActionCode::If, exists);
        emitPath(owner);
        m_assembler.pushString(part);
        m_assembler.pushNumber(0);
        m_assembler.pushString("Object");
        m_assembler.op(ActionCode::NewObject);
        m_assembler.op(ActionCode::SetMember);
        m_assembler.bind(exists);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

void CodeGenerator::emitConstructor(const ClassStmt& declaration) {
    const ClassMember* constructor = findConstructor(declaration);
    FunctionNode synthesized;
    synthesized.position = declaration.position;
    const FunctionNode& function = constructor ? *constructor->function : synthesized;
    // The implicit call is needed only when a superclass is written and the body has no call of
    // its own. A class without a constructor uses the empty synthesized body, so it gets the call
    // whenever it extends something.
    const bool callSuper =
        !declaration.superclass.name.empty() && !callsSuperConstructor(function.body);
    FunctionPrologue prologue;
    // The prologue's code is not part of function.body, so its use of `super` and `this` has to be
    // stated here.
    prologue.usesSuper = callSuper;
    for (const ClassMember& member : declaration.members)
        prologue.usesThis |= member.kind == MemberKind::Variable && !member.isStatic &&
                             member.init && !isConstant(*member.init);
    prologue.emit = [&] {
        // The superclass goes first, so that its constructor cannot overwrite the variables set
        // below.
        if (callSuper) {
            m_assembler.pushNumber(0);
            emitImplicit("super");
            // An undefined method name makes CallMethod call the object itself, here `super()`
            // with no arguments; the result is dropped.
            m_assembler.pushUndefined();
            m_assembler.op(ActionCode::CallMethod);
            m_assembler.op(ActionCode::Pop);
        }
        // Values that must not be shared between instances are made by each construction.
        for (const ClassMember& member : declaration.members) {
            if (member.kind != MemberKind::Variable || member.isStatic || !member.init ||
                isConstant(*member.init))
                continue;
            emitThis();
            m_assembler.pushString(member.name);
            emitExpr(*member.init);
            m_assembler.op(ActionCode::SetMember);
        }
    };
    emitFunction(function, "", true, false, prologue);
}

void CodeGenerator::emitClassBody(const ClassStmt& declaration, std::uint8_t classRegister,
                                  std::uint8_t prototypeRegister) {
    const ClassMember* constructor = findConstructor(declaration);
    struct Accessor {
        std::string name;
        bool isStatic;
        bool hasGetter = false, hasSetter = false;
    };
    // One entry for each name and static flag: a getter and setter pair up in either order, while
    // a static and an instance property of one name stay apart.
    std::vector<Accessor> accessors;
    // Members go out in the order written, so a static initialiser runs when the methods above it
    // are set and those below are not.
    for (const ClassMember& member : declaration.members) {
        if (&member == constructor) continue;
        const std::uint8_t owner = member.isStatic ? classRegister : prototypeRegister;
        switch (member.kind) {
        case MemberKind::Method:
        case MemberKind::Getter:
        case MemberKind::Setter: {
            std::string slot = member.name;
            if (member.kind != MemberKind::Method) {
                slot = (member.kind == MemberKind::Getter ? "__get__" : "__set__") + member.name;
                auto found =
                    std::find_if(accessors.begin(), accessors.end(), [&](const Accessor& a) {
                        return a.name == member.name && a.isStatic == member.isStatic;
                    });
                if (found == accessors.end()) {
                    accessors.push_back({member.name, member.isStatic});
                    // push_back may move the storage and invalidate the old iterator, so it is
                    // taken again.
                    found = accessors.end() - 1;
                }
                (member.kind == MemberKind::Getter ? found->hasGetter : found->hasSetter) = true;
            }
            m_assembler.pushRegister(owner);
            m_assembler.pushString(slot);
            emitFunction(*member.function, "", true, member.isStatic);
            m_assembler.op(ActionCode::SetMember);
            break;
        }
        case MemberKind::Variable:
            checkLiteralType(m_diagnostics, member.type, member.init.get());
            // Without an initialiser nothing is stored. An instance variable such as `var list =
            // []` is left to the constructor, or all instances would share one array.
            if (!member.init || (!member.isStatic && !isConstant(*member.init))) break;
            m_assembler.pushRegister(owner);
            m_assembler.pushString(member.name);
            emitExpr(*member.init);
            m_assembler.op(ActionCode::SetMember);
            break;
        }
    }
    // addProperty(name, getter, setter) needs the functions themselves, so it waits until the loop
    // above has stored them. They are pushed last first: setter, getter, name.
    for (const Accessor& accessor : accessors) {
        const std::uint8_t owner = accessor.isStatic ? classRegister : prototypeRegister;
        if (accessor.hasSetter) {
            m_assembler.pushRegister(owner);
            m_assembler.pushString("__set__" + accessor.name);
            m_assembler.op(ActionCode::GetMember);
        } else {
            m_assembler.pushNull(); // read-only
        }
        if (accessor.hasGetter) {
            m_assembler.pushRegister(owner);
            m_assembler.pushString("__get__" + accessor.name);
            m_assembler.op(ActionCode::GetMember);
        } else {
            // addProperty needs a function as getter even for a write-only property, so an empty
            // one is passed.
            FunctionNode empty;
            empty.position = declaration.position;
            emitFunction(empty, "", false, false);
        }
        m_assembler.pushString(accessor.name);
        m_assembler.pushNumber(3);
        m_assembler.pushRegister(owner);
        m_assembler.pushString("addProperty");
        m_assembler.op(ActionCode::CallMethod);
        m_assembler.op(ActionCode::Pop);
    }
}

void CodeGenerator::checkClass(const ClassStmt& declaration) {
    if (!declaration.superclass.name.empty()) {
        std::string resolved = resolveClass(declaration.superclass.name);
        const ClassInfo* super = m_classes.find(resolved);
        if (super && super->isInterface)
            error(declaration.superclass.position,
                  "expected a class after 'extends' but '" + resolved + "' is an interface");
        // Starts with the class itself: for A extends B and B extends A, checking A visits B, then
        // meets A again and reports it. Without the break the walk would go round forever.
        std::set<std::string> seen{declaration.name};
        for (const ClassInfo* info = super; info; info = m_classes.find(info->superclass)) {
            if (!seen.insert(info->fullName).second) {
                error(declaration.superclass.position,
                      "expected a class hierarchy without cycles through '" + info->fullName + "'");
                break;
            }
        }
    }
    if (declaration.isInterface) return;
    for (const TypeName& implemented : declaration.interfaces) {
        std::string resolved = resolveClass(implemented.name);
        const ClassInfo* info = m_classes.find(resolved);
        if (!info) continue;
        if (!info->isInterface) {
            error(implemented.position,
                  "expected an interface after 'implements' but '" + resolved + "' is a class");
            continue;
        }
        for (const std::string& method : info->methods) {
            // ownerOf goes up the superclasses, so an inherited method meets the interface too.
            // The class must already be in the table, or each method would be reported as
            // undefined.
            if (m_classes.ownerOf(declaration.name, method, false).empty())
                error(declaration.position, "expected class " + declaration.name +
                                                " to define method '" + method + "' of interface " +
                                                resolved);
        }
    }
}

} // namespace ascompiler
