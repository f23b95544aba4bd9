/*
 * Manages the scopes, registers and name lookup through which syntax trees become the actions of
 * one block. A program or function body pushes a scope, has its function declarations emitted
 * first and its statements after them, then pops the scope. A scope records which names live in
 * registers and which are named variables; reads, stores and declarations consult it to choose
 * between register actions and lookups by name. The actions gather in one assembler, so finish()
 * comes after compiling.
 */
#include "compiler/codegen.h"

#include <algorithm>

namespace ascompiler {

using swf::ActionCode;

CodeGenerator::CodeGenerator(Diagnostics& diagnostics, const ClassTable& classes)
    : m_diagnostics(diagnostics)
    , m_classes(classes) {}

void CodeGenerator::error(const SourcePosition& position, std::string message) {
    m_diagnostics.error(position, std::move(message));
}

// The depth is raised even past the limit, because the destructor lowers it in either case. A
// caller must test `ok` and skip the subtree when it is false. The error is reported once per
// generator, not again at each deeper level.
CodeGenerator::DepthGuard::DepthGuard(CodeGenerator& generator, const SourcePosition& position)
    : m_generator(generator)
    , ok(++generator.m_depth <= maxTreeDepth) {
    if (!ok && !generator.m_reportedDepth) {
        generator.m_reportedDepth = true;
        generator.error(position, "expression too deeply nested");
    }
}

CodeGenerator::DepthGuard::~DepthGuard() {
    --m_generator.m_depth;
}

// Top-level code may use the four global registers as scratch space; functions own 255.
std::optional<std::uint8_t> CodeGenerator::allocateTemp() {
    // Released registers are reused first, newest first; otherwise the next unused number is
    // taken. With the top-level limit of 4, registers 0 to 3 can be handed out and a fifth
    // simultaneous request gets nullopt, which callers have to handle.
    Scope& current = scope();
    if (!current.freeTemps.empty()) {
        std::uint8_t reg = current.freeTemps.back();
        current.freeTemps.pop_back();
        return reg;
    }
    if (current.nextRegister >= current.registerLimit) return std::nullopt;
    auto reg = static_cast<std::uint8_t>(current.nextRegister++);
    current.highestRegister = std::max<int>(current.highestRegister, reg);
    return reg;
}

// The register goes back to the innermost scope, so release it in the scope that allocated it, and
// just once: a second release would let two later holders share one register.
void CodeGenerator::releaseTemp(std::uint8_t reg) {
    scope().freeTemps.push_back(reg);
}

engine::Result<std::vector<std::uint8_t>> CodeGenerator::finish(bool useConstantPool) {
    return m_assembler.finish(useConstantPool);
}

void CodeGenerator::compileProgram(const StmtList& body, std::vector<std::string> imports) {
    m_names = std::make_unique<NameResolver>(m_classes.existence(), "", std::move(imports));
    auto top = std::make_unique<Scope>();
    top->nextRegister = 0;
    top->registerLimit = 4;
    top->endLabel = m_assembler.newLabel();
    m_scopes.push_back(std::move(top));
    // Functions are emitted before the statements, so a call can stand above the declaration it
    // uses.
    hoistFunctions(body);
    emitStatements(body);
    m_assembler.bind(scope().endLabel);
    m_scopes.pop_back();
}

void CodeGenerator::hoistFunctions(const StmtList& body) {
    for (const StmtPtr& statement : body) {
        if (!statement || statement->kind != StmtKind::Function) continue;
        const FunctionNode& function = *as<FunctionStmt>(*statement).function;
        m_hoisted.insert(statement.get());
        if (auto reg = registerOf(function.name)) {
            // A function with an empty name leaves its value on the stack, to be stored and popped
            // here. A named one defines the variable itself and leaves nothing to pop.
            emitFunction(function, "", false, false);
            m_assembler.storeRegister(*reg);
            m_assembler.op(ActionCode::Pop);
        } else {
            emitFunction(function, function.name, false, false);
        }
    }
}

// Assigns registers first, emits the body second and writes the register count last, when the
// body's temporaries are known. For example, `this`, `_root` and one parameter kept in a register
// get 1, 2 and 3, and temporaries start at 4. Without temporaries the count is 4, as register 0 is
// included.
void CodeGenerator::emitFunction(const FunctionNode& function, const std::string& definedName,
                                 bool isMethod, bool isStatic, const FunctionPrologue& prologue) {
    FunctionUsage usage = analyzeFunction(function, m_depth);
    // Bare instance member names in a method read and write through `this`.
    bool implicitThis = false;
    if (isMethod && !isStatic && m_class) {
        for (const std::string& name : usage.freeNames)
            implicitThis |= !m_classes.ownerOf(m_class->fullName, name, false).empty();
    }
    // Code using eval can name a variable at run time, so locals keep their names and no implicit
    // value is suppressed. `with` also rules out registers: a name inside it may mean a property
    // of the object, which a register read would bypass.
    const bool dynamicNames = usage.usesEval || usage.nestedUsesEval;
    const bool useRegisters = !dynamicNames && !usage.usesWith;

    auto inner = std::make_unique<Scope>();
    inner->isFunction = true;
    inner->isStatic = isStatic;
    inner->returnsVoid = function.returnType.name == "Void";

    swf::DefineFunction2Operands operands;
    operands.name = definedName;
    int next = 1;
    auto preload = [&](bool used, const char* name, std::uint16_t preloadFlag,
                       std::uint16_t suppressFlag) {
        if (used) {
            operands.flags |= preloadFlag;
            inner->implicit[name] = static_cast<std::uint8_t>(next++);
        } else if (!dynamicNames) {
            operands.flags |= suppressFlag;
        }
    };
    // Registers 1, 2, ... go to the preloaded values in this fixed order.
    preload(usage.usesThis || implicitThis || prologue.usesThis, "this", swf::PreloadThis,
            swf::SuppressThis);
    preload(usage.usesArguments, "arguments", swf::PreloadArguments, swf::SuppressArguments);
    preload(usage.usesSuper || prologue.usesSuper, "super", swf::PreloadSuper, swf::SuppressSuper);
    preload(usage.usesRoot, "_root", swf::PreloadRoot, 0);
    preload(usage.usesParent, "_parent", swf::PreloadParent, 0);
    preload(usage.usesGlobal, "_global", swf::PreloadGlobal, 0);

    // A captured variable needs a name, because a nested function cannot reach the registers of
    // the function around it. Once `next` gets to 255, the remaining names become named locals.
    auto canUseRegister = [&](const std::string& name) {
        return useRegisters && !usage.captured.count(name) && next < 255 &&
               !inner->registers.count(name) && !inner->implicit.count(name);
    };
    for (const Parameter& parameter : function.parameters) {
        swf::RegisterParameter entry;
        entry.name = parameter.name;
        if (canUseRegister(parameter.name)) {
            entry.reg = static_cast<std::uint8_t>(next++);
            inner->registers[parameter.name] = entry.reg;
        } else {
            inner->namedLocals.insert(parameter.name);
        }
        operands.parameters.push_back(std::move(entry));
    }
    for (const std::string& name : usage.declared) {
        if (inner->registers.count(name) || inner->namedLocals.count(name)) continue;
        if (canUseRegister(name))
            inner->registers[name] = static_cast<std::uint8_t>(next++);
        else
            inner->namedLocals.insert(name);
    }
    inner->nextRegister = next;
    inner->highestRegister = next - 1;

    Label end = m_assembler.newLabel();
    std::size_t handle = m_assembler.defineFunction2(std::move(operands), end);
    m_scopes.push_back(std::move(inner));
    if (prologue.emit) prologue.emit();
    hoistFunctions(function.body);
    emitStatements(function.body);
    m_assembler.bind(end);
    m_assembler.functionOperands(handle).registerCount =
        static_cast<std::uint8_t>(std::min(scope().highestRegister + 1, 255));
    m_scopes.pop_back();
}

// Looks at the innermost scope alone: registers belong to one function, and an outer function's
// variable is reached by name.
std::optional<std::uint8_t> CodeGenerator::registerOf(const std::string& name) const {
    if (m_scopes.empty()) return std::nullopt;
    const Scope& current = *m_scopes.back();
    auto found = current.registers.find(name);
    if (found != current.registers.end()) return found->second;
    return std::nullopt;
}

// Searches outward through the enclosing scopes, because a local of any of them hides a class or
// member of the same name.
bool CodeGenerator::isDeclaredLocal(const std::string& name) const {
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
        if ((*it)->registers.count(name) || (*it)->namedLocals.count(name)) return true;
    }
    return false;
}

std::string CodeGenerator::instanceMemberOwner(const std::string& name) const {
    if (!m_class || isDeclaredLocal(name)) return {};
    // Only code directly in a method sees members by bare name through `this`.
    if (m_scopes.empty() || !m_scopes.back()->isFunction || m_scopes.back()->isStatic) return {};
    return m_classes.ownerOf(m_class->fullName, name, false);
}

std::string CodeGenerator::staticMemberOwner(const std::string& name) const {
    if (!m_class || isDeclaredLocal(name)) return {};
    return m_classes.ownerOf(m_class->fullName, name, true);
}

// Instance members are tried before static ones. For a static, the path is that of the owning
// class: with the owner a.B, the actions fetch `_global`, then read `a` and `B` from it.
bool CodeGenerator::emitMemberHolder(const std::string& name) {
    if (registerOf(name)) return false;
    if (!instanceMemberOwner(name).empty()) {
        emitThis();
        return true;
    }
    if (std::string owner = staticMemberOwner(name); !owner.empty()) {
        emitGlobalPath(owner);
        return true;
    }
    return false;
}

std::string CodeGenerator::resolveClass(const std::string& name) const {
    if (isDeclaredLocal(name) || !m_names) return {};
    return m_names->resolve(name);
}

// Reads "a.b.C" as `a`, then its member `b`, then that one's member `C`. The first part goes
// through emitImplicit, so `_global` can come from its preloaded register.
void CodeGenerator::emitPath(const std::string& dottedPath) {
    std::size_t start = 0;
    bool first = true;
    while (start <= dottedPath.size()) {
        std::size_t dot = dottedPath.find('.', start);
        std::string part =
            dottedPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (first) {
            emitImplicit(part);
            first = false;
        } else {
            m_assembler.pushString(part);
            m_assembler.op(ActionCode::GetMember);
        }
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

void CodeGenerator::emitGlobalPath(const std::string& dottedPath) {
    emitPath("_global." + dottedPath);
}

void CodeGenerator::emitThis() {
    emitImplicit("this");
}

// this, super, arguments, _root, _parent, _global: a preloaded register when there is one.
void CodeGenerator::emitImplicit(const std::string& name) {
    if (!m_scopes.empty()) {
        const auto& implicit = scope().implicit;
        auto found = implicit.find(name);
        if (found != implicit.end()) {
            m_assembler.pushRegister(found->second);
            return;
        }
        if (auto reg = registerOf(name)) {
            m_assembler.pushRegister(*reg);
            return;
        }
    }
    m_assembler.pushString(name);
    m_assembler.op(ActionCode::GetVariable);
}

// The order decides what hides what: a register first, then, for names not declared in any open
// scope, a preloaded value, `newline`, a class member and a class. What is left is read by name at
// run time.
void CodeGenerator::emitReadName(const std::string& name, const SourcePosition&) {
    if (auto reg = registerOf(name)) {
        m_assembler.pushRegister(*reg);
        return;
    }
    if (!isDeclaredLocal(name)) {
        if (scope().implicit.count(name)) {
            emitImplicit(name);
            return;
        }
        if (name == "newline") {
            m_assembler.pushString("\n");
            return;
        }
        if (emitMemberHolder(name)) {
            m_assembler.pushString(name);
            m_assembler.op(ActionCode::GetMember);
            return;
        }
        // An imported `C` that resolves to a.b.C is read along its full path. A class whose full
        // name equals the written name falls through to the plain variable read.
        std::string className = resolveClass(name);
        if (!className.empty() && className != name) {
            emitPath(className);
            return;
        }
    }
    m_assembler.pushString(name);
    m_assembler.op(ActionCode::GetVariable);
}

void CodeGenerator::emitStoreToName(const std::string& name) {
    if (auto reg = registerOf(name)) {
        m_assembler.storeRegister(*reg);
        m_assembler.op(ActionCode::Pop);
        return;
    }
    m_assembler.pushString(name);
    // SetVariable and DefineLocal expect the name below the value, but the value was pushed first,
    // hence the swap.
    m_assembler.op(ActionCode::StackSwap);
    // DefineLocal sets the variable in this function's own activation, while SetVariable searches
    // outward, as a captured variable of an outer function needs.
    if (scope().isFunction && scope().namedLocals.count(name))
        m_assembler.op(ActionCode::DefineLocal);
    else
        m_assembler.op(ActionCode::SetVariable);
}

void CodeGenerator::emitDeclareLocal(const std::string& name, const Expr* init) {
    if (auto reg = registerOf(name)) {
        if (!init) return; // a register starts out undefined
        emitExpr(*init);
        m_assembler.storeRegister(*reg);
        m_assembler.op(ActionCode::Pop);
        return;
    }
    if (!scope().isFunction) {
        // Timeline variables live on the clip: a plain assignment is the declaration.
        if (!init) return;
        m_assembler.pushString(name);
        emitExpr(*init);
        m_assembler.op(ActionCode::SetVariable);
        return;
    }
    m_assembler.pushString(name);
    if (init) {
        emitExpr(*init);
        m_assembler.op(ActionCode::DefineLocal);
    } else {
        m_assembler.op(ActionCode::DefineLocal2);
    }
}

} // namespace ascompiler
