/*
 * Turns parsed statements into player bytecode, sending the instructions to m_assembler as it
 * walks the tree. emitStatement is the dispatcher, and the emitters for compound statements call
 * back into it for their bodies. Constructs that a jump may leave push an entry on scope().control
 * while their bodies are emitted; break, continue and return search that stack to find their
 * target and the cleanup owed on the way. Labels reach those entries through m_pendingLabels,
 * filled by a labelled statement and emptied by the next construct that takes them. The emitters
 * must also keep the player's operand stack balanced, because a running for-in loop keeps its
 * remaining names there.
 */
#include "compiler/codegen.h"

#include <algorithm>

namespace ascompiler {

using swf::ActionCode;

namespace {

// Names the primitive type of a literal, or returns null when the type can't be read off the
// syntax. A sign counts only directly on a number: -5 gives "Number", while -"5" and a doubly
// negated 5 give null.
const char* literalTypeName(const Expr& expr) {
    switch (expr.kind) {
    case ExprKind::Number:
        return "Number";
    case ExprKind::String:
        return "String";
    case ExprKind::Boolean:
        return "Boolean";
    case ExprKind::Unary: {
        const auto& unary = as<UnaryExpr>(expr);
        if ((unary.op == UnaryOp::Negate || unary.op == UnaryOp::Plus) &&
            unary.operand->kind == ExprKind::Number)
            return "Number";
        return nullptr;
    }
    default:
        return nullptr;
    }
}

} // namespace

// A literal of one primitive type stored into a variable declared with another is an error the
// player would only show as a wrong value much later.
void checkLiteralType(Diagnostics& diagnostics, const TypeName& type, const Expr* init) {
    // Without an initialiser or a declared type there is nothing to compare. Types other than the
    // three primitives are let through on the next line, so a literal stored in a variable of a
    // class type raises no error here.
    if (!init || type.name.empty()) return;
    if (type.name != "Number" && type.name != "String" && type.name != "Boolean") return;
    const char* found = literalTypeName(*init);
    if (found && type.name != found)
        diagnostics.error(init->position,
                          "expected a " + type.name + " value but found a " + found + " literal");
}

// Hands over the collected labels and leaves the member empty, so one construct owns them. If they
// stayed behind, the first statement of a loop body would take them as its own.
std::vector<std::string> CodeGenerator::takePendingLabels() {
    std::vector<std::string> labels;
    labels.swap(m_pendingLabels);
    return labels;
}

void CodeGenerator::emitStatements(const StmtList& body) {
    for (const StmtPtr& statement : body)
        if (statement) emitStatement(*statement);
}

void CodeGenerator::emitStatement(const Stmt& stmt) {
    // If the guard refuses this nesting level, the statement produces no code at all.
    DepthGuard depth(*this, stmt.position);
    if (!depth.ok) return;
    if (stmt.kind != StmtKind::Labeled && stmt.kind != StmtKind::While &&
        stmt.kind != StmtKind::DoWhile && stmt.kind != StmtKind::For &&
        stmt.kind != StmtKind::ForIn && stmt.kind != StmtKind::Switch && !m_pendingLabels.empty()) {
        // A labelled statement that is not a loop: `break label` leaves it.
        Control control{ControlKind::Block, takePendingLabels(), m_assembler.newLabel(), {}};
        // The label is copied out first because control is moved into the stack on the next line,
        // and it is still needed for the bind after the body.
        Label end = control.breakLabel;
        scope().control.push_back(std::move(control));
        // This second call gets past the test above because the pending labels have now been
        // taken. The Block entry matches only a labelled break: an unlabelled break or continue
        // passes over it to an outer construct.
        emitStatement(stmt);
        scope().control.pop_back();
        m_assembler.bind(end);
        return;
    }
    switch (stmt.kind) {
    case StmtKind::Empty:
    case StmtKind::Import:
        break;
    case StmtKind::Expression:
        emitExpr(*as<ExpressionStmt>(stmt).expression, false);
        break;
    case StmtKind::Var:
        emitVar(as<VarStmt>(stmt));
        break;
    case StmtKind::Function: {
        // A declaration recorded in m_hoisted gets no code at its place in the source.
        if (m_hoisted.count(&stmt)) break;
        const FunctionNode& function = *as<FunctionStmt>(stmt).function;
        if (auto reg = registerOf(function.name)) {
            // With an empty name the function is left as a value on the stack, ready to be stored
            // in the register. StoreRegister keeps its operand on the stack, hence the Pop. In the
            // other branch the player binds the function by name and pushes nothing.
            emitFunction(function, "", false, false);
            m_assembler.storeRegister(*reg);
            m_assembler.op(ActionCode::Pop);
        } else {
            emitFunction(function, function.name, false, false);
        }
        break;
    }
    case StmtKind::Block:
        emitStatements(as<BlockStmt>(stmt).body);
        break;
    case StmtKind::If:
        emitIf(as<IfStmt>(stmt));
        break;
    case StmtKind::While:
        emitWhile(as<WhileStmt>(stmt));
        break;
    case StmtKind::DoWhile:
        emitDoWhile(as<DoWhileStmt>(stmt));
        break;
    case StmtKind::For:
        emitFor(as<ForStmt>(stmt));
        break;
    case StmtKind::ForIn:
        emitForIn(as<ForInStmt>(stmt));
        break;
    case StmtKind::Switch:
        emitSwitch(as<SwitchStmt>(stmt));
        break;
    case StmtKind::Break:
        emitJumpOut(stmt, as<BreakStmt>(stmt).label, true);
        break;
    case StmtKind::Continue:
        emitJumpOut(stmt, as<ContinueStmt>(stmt).label, false);
        break;
    case StmtKind::Return:
        emitReturn(as<ReturnStmt>(stmt));
        break;
    case StmtKind::With:
        emitWith(as<WithStmt>(stmt));
        break;
    case StmtKind::TellTarget:
        emitTellTarget(as<TellTargetStmt>(stmt));
        break;
    case StmtKind::Try:
        emitTry(as<TryStmt>(stmt));
        break;
    case StmtKind::Throw:
        emitExpr(*as<ThrowStmt>(stmt).value);
        m_assembler.op(ActionCode::Throw);
        break;
    case StmtKind::Labeled:
        // The label only waits here until the body is emitted. Stacked labels gather, so in "a: b:
        // while (x)" the loop takes both and either name can be used to leave it.
        m_pendingLabels.push_back(as<LabeledStmt>(stmt).label);
        if (as<LabeledStmt>(stmt).body) emitStatement(*as<LabeledStmt>(stmt).body);
        break;
    case StmtKind::Class:
        error(stmt.position, "expected the class at the top level of its own file");
        break;
    }
}

void CodeGenerator::emitVar(const VarStmt& stmt) {
    for (const VarDeclarator& declarator : stmt.declarations) {
        // The check only reports; the declaration is emitted either way, and a variable without an
        // initialiser passes a null pointer to both calls.
        checkLiteralType(m_diagnostics, declarator.type, declarator.init.get());
        emitDeclareLocal(declarator.name, declarator.init.get());
    }
}

void CodeGenerator::emitIf(const IfStmt& stmt) {
    Label otherwise = m_assembler.newLabel();
    // The condition branches to the label when it is false and falls through into the then part
    // when it is true.
    emitCondition(*stmt.condition, otherwise);
    if (stmt.then) emitStatement(*stmt.then);
    if (!stmt.otherwise) {
        m_assembler.bind(otherwise);
        return;
    }
    Label end = m_assembler.newLabel();
    // The jump over the else part is left out when the then part already ends by leaving, for
    // instance with a return, as it could not be reached.
    if (!m_assembler.lastLeavesControl()) m_assembler.branch(ActionCode::Jump, end);
    m_assembler.bind(otherwise);
    emitStatement(*stmt.otherwise);
    m_assembler.bind(end);
}

void CodeGenerator::emitWhile(const WhileStmt& stmt) {
    Label top = m_assembler.newLabel();
    Label end = m_assembler.newLabel();
    // Labels are taken before the body is emitted, so they belong to this loop and not to a
    // statement inside it.
    std::vector<std::string> labels = takePendingLabels();
    m_assembler.bind(top);
    emitCondition(*stmt.condition, end);
    // A continue goes to top, which tests the condition again. The entry is pushed after the
    // condition and popped right after the body, so only jumps written in the body see it.
    scope().control.push_back({ControlKind::Loop, std::move(labels), end, top});
    if (stmt.body) emitStatement(*stmt.body);
    scope().control.pop_back();
    m_assembler.branch(ActionCode::Jump, top);
    m_assembler.bind(end);
}

void CodeGenerator::emitDoWhile(const DoWhileStmt& stmt) {
    Label top = m_assembler.newLabel();
    Label next = m_assembler.newLabel();
    Label end = m_assembler.newLabel();
    std::vector<std::string> labels = takePendingLabels();
    m_assembler.bind(top);
    // Here continue goes to next, not top, so the condition is still tested before another turn.
    scope().control.push_back({ControlKind::Loop, std::move(labels), end, next});
    if (stmt.body) emitStatement(*stmt.body);
    scope().control.pop_back();
    m_assembler.bind(next);
    emitExpr(*stmt.condition);
    m_assembler.branch(ActionCode::If, top);
    m_assembler.bind(end);
}

void CodeGenerator::emitFor(const ForStmt& stmt) {
    // This must come before the initialiser, which also goes through emitStatement: with labels
    // still pending it would be wrapped as a labelled block and the loop would lose its name.
    std::vector<std::string> labels = takePendingLabels();
    if (stmt.init) emitStatement(*stmt.init);
    Label top = m_assembler.newLabel();
    Label next = m_assembler.newLabel();
    Label end = m_assembler.newLabel();
    m_assembler.bind(top);
    if (stmt.condition) emitCondition(*stmt.condition, end);
    // A continue lands on next, so the update expression still runs. Without a condition, only a
    // jump out of the body or a throw ends the loop.
    scope().control.push_back({ControlKind::Loop, std::move(labels), end, next});
    if (stmt.body) emitStatement(*stmt.body);
    scope().control.pop_back();
    m_assembler.bind(next);
    if (stmt.update) emitExpr(*stmt.update, false);
    m_assembler.branch(ActionCode::Jump, top);
    m_assembler.bind(end);
}

// Enumerate2 leaves a null marker and then the names; each turn takes one name off the stack.
void CodeGenerator::emitForIn(const ForInStmt& stmt) {
    std::vector<std::string> labels = takePendingLabels();
    emitExpr(*stmt.object);
    m_assembler.op(ActionCode::Enumerate2);
    Label top = m_assembler.newLabel();
    Label drain = m_assembler.newLabel();
    Label end = m_assembler.newLabel();
    std::optional<std::uint8_t> name = allocateTemp();
    if (!name) {
        error(stmt.position, "expected fewer nested loops: out of registers");
        return;
    }
    m_assembler.bind(top);
    // StoreRegister copies the top value without popping it; the comparison with null then
    // consumes it. When the value is the marker, the loop goes to end with nothing of the
    // enumeration left on the stack.
    m_assembler.storeRegister(*name);
    m_assembler.pushNull();
    m_assembler.op(ActionCode::Equals2);
    m_assembler.branch(ActionCode::If, end);
    if (stmt.declares) {
        m_assembler.pushRegister(*name);
        if (auto reg = registerOf(stmt.variable)) {
            m_assembler.storeRegister(*reg);
            m_assembler.op(ActionCode::Pop);
        } else {
            emitStoreToName(stmt.variable);
        }
    } else {
        // The target is resolved inside the loop, so its object expression runs again on every
        // turn.
        Reference reference = resolveReference(*stmt.target);
        switch (reference.kind) {
        case Reference::Kind::Register:
            m_assembler.pushRegister(*name);
            m_assembler.storeRegister(reference.reg);
            m_assembler.op(ActionCode::Pop);
            break;
        case Reference::Kind::Variable:
            m_assembler.pushString(reference.name);
            // SetVariable and SetMember take the value from the top of the stack with the name
            // below it, so the loop's name is pushed last.
            m_assembler.pushRegister(*name);
            m_assembler.op(ActionCode::SetVariable);
            break;
        case Reference::Kind::Member:
            emitReferenceObject(reference, false);
            m_assembler.pushRegister(*name);
            m_assembler.op(ActionCode::SetMember);
            break;
        }
    }
    // A break goes to drain because names may still be on the stack, while continue goes to top
    // with them left in place for the next turn.
    scope().control.push_back({ControlKind::ForIn, std::move(labels), drain, top});
    if (stmt.body) emitStatement(*stmt.body);
    scope().control.pop_back();
    m_assembler.branch(ActionCode::Jump, top);
    m_assembler.bind(drain);
    emitDrainEnumeration();
    m_assembler.bind(end);
    releaseTemp(*name);
}

// Pops values until the null marker has gone too. With names "b" and "a" above the marker, the
// loop runs three times. Whatever lies on top is taken for a name, so nothing else may be above
// the enumeration when this runs.
void CodeGenerator::emitDrainEnumeration() {
    Label again = m_assembler.newLabel();
    m_assembler.bind(again);
    m_assembler.pushNull();
    m_assembler.op(ActionCode::Equals2);
    m_assembler.op(ActionCode::Not);
    m_assembler.branch(ActionCode::If, again);
}

void CodeGenerator::emitSwitch(const SwitchStmt& stmt) {
    std::vector<std::string> labels = takePendingLabels();
    std::optional<std::uint8_t> value = allocateTemp();
    if (!value) {
        error(stmt.position, "expected fewer nested switches: out of registers");
        return;
    }
    // The discriminant is evaluated once and kept in a register, so its side effects don't repeat
    // for each case.
    emitExpr(*stmt.discriminant);
    m_assembler.storeRegister(*value);
    m_assembler.op(ActionCode::Pop);

    Label end = m_assembler.newLabel();
    std::vector<Label> caseLabels;
    std::optional<Label> defaultLabel;
    for (const SwitchCase& clause : stmt.cases) {
        Label label = m_assembler.newLabel();
        caseLabels.push_back(label);
        if (!clause.test) {
            // The default clause has no test and is only remembered. In "case 1, default, case 2"
            // both tests run first, and default is taken when neither matches, wherever it stands.
            defaultLabel = label;
            continue;
        }
        m_assembler.pushRegister(*value);
        emitExpr(*clause.test);
        m_assembler.op(ActionCode::StrictEquals);
        m_assembler.branch(ActionCode::If, label);
    }
    m_assembler.branch(ActionCode::Jump, defaultLabel ? *defaultLabel : end);
    releaseTemp(*value); // the bodies no longer need it

    // A switch has no continue label, so a continue in a case body passes on to the enclosing
    // loop.
    scope().control.push_back({ControlKind::Switch, std::move(labels), end, std::nullopt});
    for (std::size_t i = 0; i < stmt.cases.size(); ++i) {
        // Bodies are laid out in source order with no jump between them, which gives fall-through
        // from one case to the next.
        m_assembler.bind(caseLabels[i]);
        emitStatements(stmt.cases[i].body);
    }
    scope().control.pop_back();
    m_assembler.bind(end);
}

// Leaves the constructs between here and control entry `downTo` (exclusive): enumerations in
// progress drop their remaining names from the stack, and, for a jump, finally blocks run here
// (the player runs them itself only for a return or a throw).
void CodeGenerator::emitUnwind(std::size_t downTo, bool isJump) {
    auto& control = scope().control;
    // Runs from the innermost entry outwards, since the innermost enumeration is on top of the
    // stack. With three entries and downTo 1, it visits indexes 2 and 1.
    for (std::size_t i = control.size(); i-- > downTo;) {
        if (control[i].kind == ControlKind::ForIn) {
            emitDrainEnumeration();
        } else if (control[i].kind == ControlKind::Finally && isJump) {
            // The finally body runs outside its own try: hide the entries from here up.
            std::vector<Control> hidden(
                std::make_move_iterator(control.begin() + static_cast<long>(i)),
                std::make_move_iterator(control.end()));
            // If the entry stayed, a jump inside the finally body would unwind through that same
            // entry and emit the body again without end. The entries go back in their old order,
            // so the loop index remains valid.
            control.erase(control.begin() + static_cast<long>(i), control.end());
            emitStatements(*hidden.front().finallyBody);
            for (Control& entry : hidden)
                control.push_back(std::move(entry));
        }
    }
}

void CodeGenerator::emitJumpOut(const Stmt& stmt, const std::string& label, bool isBreak) {
    auto& control = scope().control;
    // Searches outwards from the innermost entry. A labelled jump compares names only; an
    // unlabelled break accepts loops and switches, and an unlabelled continue needs an entry with
    // a continue label.
    for (std::size_t i = control.size(); i-- > 0;) {
        const Control& entry = control[i];
        bool matches;
        if (!label.empty()) {
            matches =
                std::find(entry.labels.begin(), entry.labels.end(), label) != entry.labels.end();
            if (matches && !isBreak && !entry.continueLabel) {
                error(stmt.position, "expected 'continue " + label + "' to name a loop");
                return;
            }
        } else {
            matches = isBreak
                          ? (entry.kind == ControlKind::Loop || entry.kind == ControlKind::ForIn ||
                             entry.kind == ControlKind::Switch)
                          : entry.continueLabel.has_value();
        }
        if (!matches) continue;
        // The target's own entry is not unwound. For a "break outer" from a for-in nested in a
        // for-in named outer, i is 0: entry 1 is drained here, and the jump then goes to the outer
        // loop's own drain code. A "continue outer" keeps the outer names.
        emitUnwind(i + 1, true);
        m_assembler.branch(ActionCode::Jump, isBreak ? entry.breakLabel : *entry.continueLabel);
        return;
    }
    if (!label.empty())
        error(stmt.position, "expected an enclosing statement labelled '" + label + "'");
    else if (isBreak)
        error(stmt.position, "expected 'break' inside a loop or switch");
    else
        error(stmt.position, "expected 'continue' inside a loop");
}

void CodeGenerator::emitReturn(const ReturnStmt& stmt) {
    Scope& current = scope();
    if (stmt.value && current.returnsVoid)
        error(stmt.value->position, "expected no value: the function returns Void");
    bool mustUnwind = false;
    // Only enumerations count here, since the player itself runs finally blocks on a return from a
    // function.
    for (const Control& entry : current.control)
        mustUnwind |= entry.kind == ControlKind::ForIn;

    if (!current.isFunction) {
        // Top-level code: `return` ends the script.
        if (stmt.value) emitExpr(*stmt.value, false);
        // This return is emitted as a plain jump, so pending finally blocks must be written out
        // here as well as the drains.
        emitUnwind(0, true);
        m_assembler.branch(ActionCode::Jump, current.endLabel);
        return;
    }
    if (stmt.value)
        emitExpr(*stmt.value);
    else
        m_assembler.pushUndefined();
    if (!mustUnwind) {
        m_assembler.op(ActionCode::Return);
        return;
    }
    std::optional<std::uint8_t> result = allocateTemp();
    if (!result) {
        error(stmt.position, "expected a simpler function: out of registers");
        return;
    }
    // The value lies above the remaining names and the drain would pop it as one of them, so it
    // waits in a register and is pushed again just before Return.
    m_assembler.storeRegister(*result);
    m_assembler.op(ActionCode::Pop);
    emitUnwind(0, false);
    m_assembler.pushRegister(*result);
    m_assembler.op(ActionCode::Return);
    releaseTemp(*result);
}

void CodeGenerator::emitWith(const WithStmt& stmt) {
    Label end = m_assembler.newLabel();
    // The object is evaluated before the with block opens, so names in this expression are not
    // looked up in the object itself.
    emitExpr(*stmt.object);
    m_assembler.with(end);
    if (stmt.body) emitStatement(*stmt.body);
    m_assembler.bind(end);
}

void CodeGenerator::emitTellTarget(const TellTargetStmt& stmt) {
    // A literal path is stored in the instruction; another expression is computed at run time and
    // taken from the stack by SetTarget2.
    if (stmt.target->kind == ExprKind::String) {
        m_assembler.instruction(ActionCode::SetTarget,
                                swf::StringOperand{as<StringExpr>(*stmt.target).value});
    } else {
        emitExpr(*stmt.target);
        m_assembler.op(ActionCode::SetTarget2);
    }
    if (stmt.body) emitStatement(*stmt.body);
    m_assembler.instruction(ActionCode::SetTarget, swf::StringOperand{""});
}

void CodeGenerator::emitTry(const TryStmt& stmt) {
    swf::TryOperands operands;
    const bool hasCatch = !stmt.catches.empty();
    // The flags say which blocks exist and whether the caught value goes to a register. Two typed
    // catches with a finally give 1 + 2 + 4 = 7.
    if (hasCatch) operands.flags |= 0x01;
    if (stmt.finally) operands.flags |= 0x02;

    // One untyped catch receives the value directly; typed ones share a register and test it.
    bool direct = stmt.catches.size() == 1 && stmt.catches[0].type.name.empty();
    std::optional<std::uint8_t> caught;
    if (hasCatch) {
        if (direct) {
            if (auto reg = registerOf(stmt.catches[0].name)) {
                operands.flags |= 0x04;
                operands.catchRegister = *reg;
            } else {
                operands.catchName = stmt.catches[0].name;
            }
        } else {
            caught = allocateTemp();
            if (!caught) {
                error(stmt.position, "expected a simpler try statement: out of registers");
                return;
            }
            operands.flags |= 0x04;
            operands.catchRegister = *caught;
        }
    }

    Label catchStart = m_assembler.newLabel();
    Label finallyStart = m_assembler.newLabel();
    Label end = m_assembler.newLabel();
    // The Try action only says where a throw inside the try block goes; the bytes run as laid
    // out, so the try block jumps over the catch block to the finally block.
    m_assembler.tryBlock(std::move(operands), catchStart, finallyStart, end);
    if (stmt.finally)
        scope().control.push_back({ControlKind::Finally, {}, end, std::nullopt, &*stmt.finally});
    // The Finally entry covers both the try body and the catch bodies, so a break out of either
    // one emits the finally body before its jump.
    emitStatements(stmt.body);
    if (hasCatch && !m_assembler.lastLeavesControl())
        m_assembler.branch(ActionCode::Jump, finallyStart);
    m_assembler.bind(catchStart);
    if (hasCatch) {
        if (direct)
            emitStatements(stmt.catches[0].body);
        else
            emitCatchClauses(stmt, *caught, finallyStart);
    }
    // Popped before the finally body itself is emitted, so a jump inside that body doesn't run it
    // a second time.
    if (stmt.finally) scope().control.pop_back();
    m_assembler.bind(finallyStart);
    if (stmt.finally) emitStatements(*stmt.finally);
    m_assembler.bind(end);
    if (caught) releaseTemp(*caught);
}

void CodeGenerator::emitCatchClauses(const TryStmt& stmt, std::uint8_t caught, Label done) {
    // Clauses are tried in source order and the first match wins. An untyped clause has no test
    // and takes whatever reaches it.
    for (const CatchClause& clause : stmt.catches) {
        Label next = m_assembler.newLabel();
        if (!clause.type.name.empty()) {
            std::string className = resolveClass(clause.type.name);
            emitPath(className.empty() ? clause.type.name : className);
            m_assembler.pushRegister(caught);
            // CastOp gives null when the value is not an instance of the class, so a null result
            // skips to the next clause.
            m_assembler.op(ActionCode::CastOp);
            m_assembler.pushNull();
            m_assembler.op(ActionCode::StrictEquals);
            m_assembler.branch(ActionCode::If, next);
        }
        m_assembler.pushRegister(caught);
        emitStoreToName(clause.name);
        emitStatements(clause.body);
        // Skips the remaining clauses and the final rethrow; without it a handled value would be
        // thrown again.
        if (!m_assembler.lastLeavesControl()) m_assembler.branch(ActionCode::Jump, done);
        m_assembler.bind(next);
    }
    // No clause took it: pass it on.
    m_assembler.pushRegister(caught);
    m_assembler.op(ActionCode::Throw);
}

} // namespace ascompiler
