/*
 * Turns expression trees into AVM1 stack code, with emitExpr as the recursive entry point. The
 * contract is that an expression emitted with `want` set leaves one value on the stack and without
 * it none, so an emitter has to keep the depth equal on the paths it generates. Assignments and
 * ++/-- go through a Reference: resolveReference picks the storage, emitReferenceObject pushes
 * object and key, and releaseReference gives back the temporaries. Calls and `new` push their
 * arguments before the callee, and a call first checks whether its callee names a class, which
 * makes it a cast.
 */
#include "compiler/codegen.h"

namespace ascompiler {

using swf::ActionCode;

namespace {

// Whether evaluating the expression twice is as good as once: no calls, no side effects.
bool isRepeatable(const Expr& expr) {
    // A kind left out here merely costs a temporary register, while one wrongly added would run
    // its side effects twice in a compound assignment. Member reads are left out because a
    // property can have a getter behind it.
    return expr.kind == ExprKind::This || expr.kind == ExprKind::Identifier ||
           expr.kind == ExprKind::String || expr.kind == ExprKind::Number ||
           expr.kind == ExprKind::Super;
}

} // namespace

// The kinds in the first switch receive `want` themselves, since they can often avoid producing an
// unwanted value, and return at once. The kinds in the second switch produce their value
// regardless and share the single Pop at the end. A new kind must go into just one of the two, or
// its value is popped twice or left behind.
void CodeGenerator::emitExpr(const Expr& expr, bool want) {
    DepthGuard depth(*this, expr.position);
    // Nothing has been emitted yet when the guard refuses, so nested trees stop here instead of
    // recursing further.
    if (!depth.ok) return;
    switch (expr.kind) {
    case ExprKind::Assign:
        emitAssign(as<AssignExpr>(expr), want);
        return;
    case ExprKind::Update:
        emitUpdate(as<UpdateExpr>(expr), want);
        return;
    case ExprKind::Call:
        emitCall(as<CallExpr>(expr), want);
        return;
    case ExprKind::Logical:
        emitLogical(as<LogicalExpr>(expr), want);
        return;
    case ExprKind::Conditional:
        emitConditional(as<ConditionalExpr>(expr), want);
        return;
    case ExprKind::Unary:
        emitUnary(as<UnaryExpr>(expr), want);
        return;
    case ExprKind::Comma: {
        const auto& parts = as<CommaExpr>(expr).expressions;
        // Only the last part can be the result: in `(a, b, c)` a and b are emitted unwanted, and c
        // as well when the whole expression is.
        for (std::size_t i = 0; i < parts.size(); ++i)
            emitExpr(*parts[i], want && i + 1 == parts.size());
        return;
    }
    default:
        break;
    }

    switch (expr.kind) {
    case ExprKind::Number:
        m_assembler.pushNumber(as<NumberExpr>(expr).value);
        break;
    case ExprKind::String:
        m_assembler.pushString(as<StringExpr>(expr).value);
        break;
    case ExprKind::Boolean:
        m_assembler.pushBoolean(as<BooleanExpr>(expr).value);
        break;
    case ExprKind::Null:
        m_assembler.pushNull();
        break;
    case ExprKind::Undefined:
        m_assembler.pushUndefined();
        break;
    case ExprKind::This:
        emitThis();
        break;
    case ExprKind::Super:
        emitImplicit("super");
        break;
    case ExprKind::Identifier:
        emitReadName(as<IdentifierExpr>(expr).name, expr.position);
        break;
    case ExprKind::Array: {
        const auto& elements = as<ArrayExpr>(expr).elements;
        // InitArray pops the count and then the elements from the first on, so the last goes in
        // deepest. `[a(), b()]` therefore calls b before a, and an empty array pushes just the
        // count 0.
        for (auto it = elements.rbegin(); it != elements.rend(); ++it)
            emitExpr(**it);
        m_assembler.pushNumber(static_cast<double>(elements.size()));
        m_assembler.op(ActionCode::InitArray);
        break;
    }
    case ExprKind::Object: {
        const auto& properties = as<ObjectExpr>(expr).properties;
        // Pairs go in as written, name below value, and the count follows: `{x: 1, y: 2}` pushes
        // "x", 1, "y", 2, 2. The count is of pairs, not of stack items.
        for (const auto& [key, value] : properties) {
            m_assembler.pushString(key);
            emitExpr(*value);
        }
        m_assembler.pushNumber(static_cast<double>(properties.size()));
        m_assembler.op(ActionCode::InitObject);
        break;
    }
    case ExprKind::Function:
        emitFunction(*as<FunctionExpr>(expr).function, "", false, false);
        break;
    case ExprKind::Binary:
        emitBinary(as<BinaryExpr>(expr));
        break;
    case ExprKind::New:
        emitNew(as<NewExpr>(expr));
        break;
    case ExprKind::Member: {
        const auto& member = as<MemberExpr>(expr);
        // The object may be replaced by the class that declares an inherited static, so this must
        // not become a plain emitExpr of member.object.
        emitMemberObject(member);
        m_assembler.pushString(member.name);
        m_assembler.op(ActionCode::GetMember);
        break;
    }
    case ExprKind::Index: {
        const auto& index = as<IndexExpr>(expr);
        emitExpr(*index.object);
        emitExpr(*index.index);
        m_assembler.op(ActionCode::GetMember);
        break;
    }
    default:
        break;
    }
    if (!want) m_assembler.op(ActionCode::Pop);
}

// Falls through when the expression is true and jumps to `whenFalse` otherwise, leaving nothing on
// the stack either way. If jumps on true, hence the Not in the general case.
void CodeGenerator::emitCondition(const Expr& expr, Label whenFalse) {
    // For `!x` the two negations cancel out: x itself is tested, and x being true is just when
    // `!x` is false.
    if (expr.kind == ExprKind::Unary && as<UnaryExpr>(expr).op == UnaryOp::Not) {
        emitExpr(*as<UnaryExpr>(expr).operand);
        m_assembler.branch(ActionCode::If, whenFalse);
        return;
    }
    emitExpr(expr);
    m_assembler.op(ActionCode::Not);
    m_assembler.branch(ActionCode::If, whenFalse);
}

// Applies a flat chain from left to right, keeping the running result on the stack: `10 - 3 - 2`
// goes 10, 3, subtract to 7, then 2, subtract to 5. As this is a loop, a long chain adds no
// nesting for the depth guard in emitExpr to count.
void CodeGenerator::emitBinary(const BinaryExpr& expr) {
    emitExpr(*expr.first);
    for (const BinaryOperand& next : expr.rest) {
        emitExpr(*next.operand);
        emitBinaryOp(next.op);
    }
}

// Expects the left operand below the right one and replaces both with the result. Compound
// assignment uses it too, so `x += y` and `x + y` share the same operator semantics.
void CodeGenerator::emitBinaryOp(BinaryOp op) {
    switch (op) {
    case BinaryOp::Add:
        // Add2 decides at run time between adding and joining strings, so `"1" + 2` gives "12"
        // while `1 + 2` gives 3.
        m_assembler.op(ActionCode::Add2);
        break;
    case BinaryOp::Subtract:
        m_assembler.op(ActionCode::Subtract);
        break;
    case BinaryOp::Multiply:
        m_assembler.op(ActionCode::Multiply);
        break;
    case BinaryOp::Divide:
        m_assembler.op(ActionCode::Divide);
        break;
    case BinaryOp::Modulo:
        m_assembler.op(ActionCode::Modulo);
        break;
    case BinaryOp::ShiftLeft:
        m_assembler.op(ActionCode::BitLShift);
        break;
    case BinaryOp::ShiftRight:
        m_assembler.op(ActionCode::BitRShift);
        break;
    case BinaryOp::UnsignedShiftRight:
        m_assembler.op(ActionCode::BitURShift);
        break;
    case BinaryOp::BitAnd:
        m_assembler.op(ActionCode::BitAnd);
        break;
    case BinaryOp::BitOr:
        m_assembler.op(ActionCode::BitOr);
        break;
    case BinaryOp::BitXor:
        m_assembler.op(ActionCode::BitXor);
        break;
    case BinaryOp::Less:
        m_assembler.op(ActionCode::Less2);
        break;
    case BinaryOp::Greater:
        m_assembler.op(ActionCode::Greater);
        break;
    // a <= b is "not a > b", as the player's own compiler has it
    case BinaryOp::LessEqual:
        m_assembler.op(ActionCode::Greater);
        m_assembler.op(ActionCode::Not);
        break;
    case BinaryOp::GreaterEqual:
        // `a >= b` is "not a < b": for 5 and 5, Less2 gives false and Not makes it true.
        m_assembler.op(ActionCode::Less2);
        m_assembler.op(ActionCode::Not);
        break;
    case BinaryOp::Equal:
        m_assembler.op(ActionCode::Equals2);
        break;
    case BinaryOp::NotEqual:
        m_assembler.op(ActionCode::Equals2);
        m_assembler.op(ActionCode::Not);
        break;
    case BinaryOp::StrictEqual:
        m_assembler.op(ActionCode::StrictEquals);
        break;
    case BinaryOp::StrictNotEqual:
        m_assembler.op(ActionCode::StrictEquals);
        m_assembler.op(ActionCode::Not);
        break;
    case BinaryOp::Instanceof:
        m_assembler.op(ActionCode::InstanceOf);
        break;
    }
}

void CodeGenerator::emitUnary(const UnaryExpr& expr, bool want) {
    const Expr& operand = *expr.operand;
    switch (expr.op) {
    case UnaryOp::Negate:
        // A negated literal folds into a single push, so `-5` costs no arithmetic at run time.
        // Other operands are multiplied by -1.
        if (operand.kind == ExprKind::Number) {
            m_assembler.pushNumber(-as<NumberExpr>(operand).value);
        } else {
            emitExpr(operand);
            m_assembler.pushNumber(-1);
            m_assembler.op(ActionCode::Multiply);
        }
        break;
    case UnaryOp::Plus:
        emitExpr(operand);
        m_assembler.op(ActionCode::ToNumber);
        break;
    case UnaryOp::Not:
        emitExpr(operand);
        m_assembler.op(ActionCode::Not);
        break;
    case UnaryOp::BitNot:
        emitExpr(operand);
        // XOR with -1, which has all 32 bits set, flips each bit: for 5 the result is -6.
        m_assembler.pushNumber(-1);
        m_assembler.op(ActionCode::BitXor);
        break;
    case UnaryOp::Typeof:
        emitExpr(operand);
        m_assembler.op(ActionCode::TypeOf);
        break;
    case UnaryOp::Void:
        // The operand runs for its effects only and leaves nothing, so the undefined pushed next
        // is the sole value.
        emitExpr(operand, false);
        m_assembler.pushUndefined();
        break;
    case UnaryOp::Delete:
        if (operand.kind == ExprKind::Identifier) {
            const std::string& name = as<IdentifierExpr>(operand).name;
            // The order matches how a name is read: register local, then class member, then
            // variable. Delete takes an object and a name, and Delete2 a name alone.
            // emitMemberHolder has already pushed the object when it returns true.
            if (registerOf(name)) {
                m_assembler.pushBoolean(false); // a register local cannot be deleted
            } else if (emitMemberHolder(name)) {
                m_assembler.pushString(name);
                m_assembler.op(ActionCode::Delete);
            } else {
                m_assembler.pushString(name);
                m_assembler.op(ActionCode::Delete2);
            }
        } else if (operand.kind == ExprKind::Member) {
            emitMemberObject(as<MemberExpr>(operand));
            m_assembler.pushString(as<MemberExpr>(operand).name);
            m_assembler.op(ActionCode::Delete);
        } else if (operand.kind == ExprKind::Index) {
            emitExpr(*as<IndexExpr>(operand).object);
            // Object below key is the same layout GetMember uses, so `delete a[i]` evaluates a and
            // then i, once each.
            emitExpr(*as<IndexExpr>(operand).index);
            m_assembler.op(ActionCode::Delete);
        }
        break;
    }
    if (!want) m_assembler.op(ActionCode::Pop);
}

void CodeGenerator::emitLogical(const LogicalExpr& expr, bool want) {
    const auto& operands = expr.operands;
    // With two operands and no result needed, the left value can go straight into the branch
    // without a duplicate. `ready && start()` as a statement becomes "if not ready, jump to end",
    // and start's value is dropped by emitting it unwanted.
    if (operands.size() == 2 && !want) {
        Label end = m_assembler.newLabel();
        emitExpr(*operands[0]);
        if (expr.isAnd) m_assembler.op(ActionCode::Not);
        m_assembler.branch(ActionCode::If, end);
        emitExpr(*operands[1], false);
        m_assembler.bind(end);
        return;
    }
    // ((a && b) && c): each step keeps the deciding value and jumps only over the next operand,
    // so the jumps stay short however long the chain is.
    emitExpr(*operands[0]);
    for (std::size_t i = 1; i < operands.size(); ++i) {
        Label next = m_assembler.newLabel();
        // If consumes what it tests, so a copy is tested and the original stays as the possible
        // result. Take `0 && b && c`: the copy of 0 is negated, the jump skips b, the second step
        // tests the same 0 again and skips c, and 0 remains. When no jump happens, Pop removes the
        // old value to make room for the next operand's.
        m_assembler.op(ActionCode::PushDuplicate);
        if (expr.isAnd) m_assembler.op(ActionCode::Not);
        m_assembler.branch(ActionCode::If, next);
        m_assembler.op(ActionCode::Pop);
        emitExpr(*operands[i]);
        m_assembler.bind(next);
    }
    if (!want) m_assembler.op(ActionCode::Pop);
}

// Only one branch runs, so both get the same `want`; otherwise the stack depth at `end` would
// depend on the condition.
void CodeGenerator::emitConditional(const ConditionalExpr& expr, bool want) {
    Label otherwise = m_assembler.newLabel();
    Label end = m_assembler.newLabel();
    emitCondition(*expr.condition, otherwise);
    emitExpr(*expr.then, want);
    // Without this jump the first branch would run on into the second and leave two values.
    m_assembler.branch(ActionCode::Jump, end);
    m_assembler.bind(otherwise);
    emitExpr(*expr.otherwise, want);
    m_assembler.bind(end);
}

// ----- references: the targets of assignment, ++, -- ------------------------------------------

CodeGenerator::Reference CodeGenerator::resolveReference(const Expr& target) {
    // Decides where a target lives and emits no code. For names, a register local comes first,
    // then another declared local, an instance member, a static member, and finally a plain
    // variable. The Reference borrows pointers into the syntax tree, so the tree has to outlive
    // it.
    Reference reference;
    if (target.kind == ExprKind::Identifier) {
        const std::string& name = as<IdentifierExpr>(target).name;
        if (auto reg = registerOf(name)) {
            reference.kind = Reference::Kind::Register;
            reference.reg = *reg;
            return reference;
        }
        reference.name = name;
        // A declared local hides a class member of the same name, so the member lookups are
        // skipped for it and it ends up as a Variable.
        if (!isDeclaredLocal(name)) {
            if (!instanceMemberOwner(name).empty()) {
                reference.kind = Reference::Kind::Member; // this.name
                return reference;
            }
            std::string owner = staticMemberOwner(name);
            if (!owner.empty()) {
                reference.kind = Reference::Kind::Member;
                reference.objectPath = owner;
                return reference;
            }
        }
        reference.kind = Reference::Kind::Variable;
        return reference;
    }
    reference.kind = Reference::Kind::Member;
    if (target.kind == ExprKind::Member) {
        const auto& member = as<MemberExpr>(target);
        reference.object = member.object.get();
        reference.name = member.name;
        // Writing `Sub.count`, where a superclass declares count, is redirected to that superclass
        // just as a read is, so both reach the same property. A non-empty objectPath takes
        // precedence over `object` when the reference is emitted.
        reference.objectPath = inheritedStaticOwner(member);
    } else {
        // Whatever is neither a name nor a member access is taken to be an index expression here,
        // so callers may pass only these three kinds of target. A set `key` tells the emitters to
        // use it instead of `name`.
        reference.object = as<IndexExpr>(target).object.get();
        reference.key = as<IndexExpr>(target).index.get();
    }
    return reference;
}

// Pushes object and key of a member reference. With `twice`, keeps what cannot be evaluated again
// in temporaries so emitReferenceObjectAgain can push both once more.
void CodeGenerator::emitReferenceObject(Reference& reference, bool twice) {
    // A global path or `this` can be pushed again at will, so neither needs a temporary.
    if (!reference.objectPath.empty()) {
        emitGlobalPath(reference.objectPath);
    } else if (!reference.object) {
        emitThis();
    } else {
        emitExpr(*reference.object);
        // StoreRegister copies the top of the stack without popping it, so the object stays in
        // place for the final SetMember. In `f().x += 1` this is what makes f run once: the second
        // push comes from the register.
        if (twice && !isRepeatable(*reference.object)) {
            reference.objectTemp = allocateTemp();
            if (reference.objectTemp)
                m_assembler.storeRegister(*reference.objectTemp);
            else
                error(reference.object->position,
                      "expected a simpler expression: out of registers");
        }
    }
    if (!reference.key) {
        m_assembler.pushString(reference.name);
        return;
    }
    emitExpr(*reference.key);
    // The key gets the same treatment: `a[i++] += 2` steps i once and reads and writes the same
    // element.
    if (twice && !isRepeatable(*reference.key)) {
        reference.keyTemp = allocateTemp();
        if (reference.keyTemp)
            m_assembler.storeRegister(*reference.keyTemp);
        else
            error(reference.key->position, "expected a simpler expression: out of registers");
    }
}

// Must follow emitReferenceObject called with `twice` on the same reference. It pushes object and
// key in the same order, leaving two pairs: GetMember consumes the upper one, and SetMember later
// uses the lower.
void CodeGenerator::emitReferenceObjectAgain(const Reference& reference) {
    if (!reference.objectPath.empty())
        emitGlobalPath(reference.objectPath);
    else if (!reference.object)
        emitThis();
    else if (reference.objectTemp)
        m_assembler.pushRegister(*reference.objectTemp);
    else
        emitExpr(*reference.object);

    if (!reference.key)
        m_assembler.pushString(reference.name);
    else if (reference.keyTemp)
        m_assembler.pushRegister(*reference.keyTemp);
    else
        emitExpr(*reference.key);
}

// Call this once the code using the temporaries has been emitted, since a released register may be
// handed to the next allocateTemp. Resetting the fields makes a second call harmless.
void CodeGenerator::releaseReference(Reference& reference) {
    if (reference.objectTemp) releaseTemp(*reference.objectTemp);
    if (reference.keyTemp) releaseTemp(*reference.keyTemp);
    reference.objectTemp.reset();
    reference.keyTemp.reset();
}

// Compound forms read the old value before evaluating the right side, so `x += f()` adds to what x
// held before f ran, wherever x is stored.
void CodeGenerator::emitAssign(const AssignExpr& expr, bool want) {
    Reference reference = resolveReference(*expr.target);
    switch (reference.kind) {
    case Reference::Kind::Register:
        if (expr.op) {
            m_assembler.pushRegister(reference.reg);
            emitExpr(*expr.value);
            emitBinaryOp(*expr.op);
        } else {
            emitExpr(*expr.value);
        }
        // The store leaves its value on the stack, which already serves as the result of the
        // assignment; as a statement it has to be popped.
        m_assembler.storeRegister(reference.reg);
        if (!want) m_assembler.op(ActionCode::Pop);
        return;
    case Reference::Kind::Variable:
        if (!want) {
            // SetVariable expects the value on top of the name. With no result to keep, the name
            // can simply go in first, saving the duplicate and the swap.
            m_assembler.pushString(reference.name);
            if (expr.op) emitReadName(reference.name, expr.position);
            emitExpr(*expr.value);
            if (expr.op) emitBinaryOp(*expr.op);
            m_assembler.op(ActionCode::SetVariable);
            return;
        }
        // value, value, name, swap: the store consumes one copy and leaves the result.
        if (expr.op) emitReadName(reference.name, expr.position);
        emitExpr(*expr.value);
        if (expr.op) emitBinaryOp(*expr.op);
        m_assembler.op(ActionCode::PushDuplicate);
        m_assembler.pushString(reference.name);
        m_assembler.op(ActionCode::StackSwap);
        m_assembler.op(ActionCode::SetVariable);
        return;
    case Reference::Kind::Member: {
        // A plain `=` only writes, so object and key are needed once and take no temporaries.
        emitReferenceObject(reference, expr.op.has_value());
        if (expr.op) {
            emitReferenceObjectAgain(reference);
            m_assembler.op(ActionCode::GetMember);
        }
        emitExpr(*expr.value);
        if (expr.op) emitBinaryOp(*expr.op);
        std::optional<std::uint8_t> result;
        // SetMember consumes object, key and value and leaves nothing, and a duplicate on top
        // would be taken for one of the three. The result therefore waits in a register. It is
        // allocated after the value is emitted, so it is not held while that code is generated.
        if (want) {
            result = allocateTemp();
            if (!result)
                error(expr.position, "expected a simpler expression: out of registers");
            else
                m_assembler.storeRegister(*result);
        }
        m_assembler.op(ActionCode::SetMember);
        if (result) {
            m_assembler.pushRegister(*result);
            releaseTemp(*result);
        }
        releaseReference(reference);
        return;
    }
    }
}

// Postfix yields the old value and prefix the new one. When the result is unused the two behave
// alike, and the shorter sequence is emitted.
void CodeGenerator::emitUpdate(const UpdateExpr& expr, bool want) {
    const ActionCode step = expr.increment ? ActionCode::Increment : ActionCode::Decrement;
    Reference reference = resolveReference(*expr.target);
    switch (reference.kind) {
    case Reference::Kind::Register:
        m_assembler.pushRegister(reference.reg);
        if (want && !expr.prefix) {
            // The result of `x++` has to be a number even if x holds a string, so "5" yields 5 and
            // stores 6.
            m_assembler.op(ActionCode::ToNumber);
            m_assembler.op(ActionCode::PushDuplicate);
        }
        m_assembler.op(step);
        m_assembler.storeRegister(reference.reg);
        // For postfix with x at 5 the stack holds 5, 6 here: the 6 has been stored, and popping it
        // leaves 5. Prefix keeps the 6.
        if (!want || !expr.prefix) m_assembler.op(ActionCode::Pop);
        return;
    case Reference::Kind::Variable:
        if (!want) {
            m_assembler.pushString(reference.name);
            emitReadName(reference.name, expr.position);
            m_assembler.op(step);
            m_assembler.op(ActionCode::SetVariable);
            return;
        }
        emitReadName(reference.name, expr.position);
        // With x at 5, postfix leaves 5, 6 and prefix 6, 6. The top value is then swapped above
        // the name and stored, and the lower one remains as the result.
        if (!expr.prefix) {
            m_assembler.op(ActionCode::ToNumber);
            m_assembler.op(ActionCode::PushDuplicate);
            m_assembler.op(step);
        } else {
            m_assembler.op(step);
            m_assembler.op(ActionCode::PushDuplicate);
        }
        m_assembler.pushString(reference.name);
        m_assembler.op(ActionCode::StackSwap);
        m_assembler.op(ActionCode::SetVariable);
        return;
    case Reference::Kind::Member: {
        // An update always reads and then writes, so two object and key pairs are needed even when
        // the result is not.
        emitReferenceObject(reference, true);
        emitReferenceObjectAgain(reference);
        m_assembler.op(ActionCode::GetMember);
        std::optional<std::uint8_t> result;
        if (want) {
            result = allocateTemp();
            if (!result) error(expr.position, "expected a simpler expression: out of registers");
        }
        // Where the result is saved makes the difference: before the step for postfix, after it
        // for prefix. The stepped value stays on top for SetMember in both cases.
        if (want && !expr.prefix) {
            m_assembler.op(ActionCode::ToNumber);
            if (result) m_assembler.storeRegister(*result);
            m_assembler.op(step);
        } else {
            m_assembler.op(step);
            if (result) m_assembler.storeRegister(*result);
        }
        m_assembler.op(ActionCode::SetMember);
        if (result) {
            m_assembler.pushRegister(*result);
            releaseTemp(*result);
        }
        releaseReference(reference);
        return;
    }
    }
}

// ----- calls ----------------------------------------------------------------------------------

// The global functions that convert rather than cast when called with a class's name: the
// reference toolchain's documentation lists Array(), Boolean(), Number(), Object() and String()
// as conversion functions and says they take precedence over a cast to the class of that name.
namespace {
// Compares the whole resolved name, so a class in a package, such as ui.String, still counts as a
// cast.
bool isConversionFunction(const std::string& className) {
    return className == "Array" || className == "Boolean" || className == "Number" ||
           className == "Object" || className == "String";
}
} // namespace

// Returns the full name of the class the expression denotes, or an empty string if it denotes
// none. Only a name or a dotted chain starting at a name can qualify; a call or an index in the
// chain rules it out.
std::string CodeGenerator::classNamedBy(const Expr& expr) const {
    std::vector<const std::string*> parts;
    const Expr* node = &expr;
    while (node->kind == ExprKind::Member) {
        parts.push_back(&as<MemberExpr>(*node).name);
        node = as<MemberExpr>(*node).object.get();
    }
    if (node->kind != ExprKind::Identifier) return {};
    const std::string& root = as<IdentifierExpr>(*node).name;
    // A local or member with the root's name hides the class, so the expression is then an
    // ordinary value read.
    if (isDeclaredLocal(root) || !instanceMemberOwner(root).empty() ||
        !staticMemberOwner(root).empty())
        return {};
    // The walk went from the outside in: for `a.b.C` parts holds C, b and the root is a. Reading
    // them backwards restores the order.
    std::string name = root;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        name += "." + **it;
    std::string className = resolveClass(name);
    return m_classes.contains(className) ? className : std::string();
}

// `T(value)` where T names a class or interface (ours or the player's) is a cast.
bool CodeGenerator::isCast(const CallExpr& call) const {
    // A cast takes exactly one argument, so `T()` and `T(a, b)` remain ordinary calls. `Number(x)`
    // remains one too, because it converts its argument.
    if (call.arguments.size() != 1) return false;
    const std::string className = classNamedBy(*call.callee);
    return !className.empty() && !isConversionFunction(className);
}

// Returns a class only when the static is declared somewhere other than the class named. An empty
// result tells callers to emit the object as written.
std::string CodeGenerator::inheritedStaticOwner(const MemberExpr& member) const {
    const std::string className = classNamedBy(*member.object);
    if (className.empty()) return {};
    std::string owner = m_classes.ownerOf(className, member.name, true);
    return owner == className ? std::string() : owner;
}

void CodeGenerator::emitMemberObject(const MemberExpr& member) {
    if (std::string owner = inheritedStaticOwner(member); !owner.empty())
        emitGlobalPath(owner);
    else
        emitExpr(*member.object);
}

void CodeGenerator::emitArguments(const std::vector<ExprPtr>& arguments) {
    // The callee pops the first argument first, so the last one goes in deepest.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        emitExpr(**it);
    // The count goes on top, where the call and `new` actions look for it after the callee: `f(7,
    // 8)` pushes 8, 7, 2. Arguments are thus evaluated from right to left.
    m_assembler.pushNumber(static_cast<double>(arguments.size()));
}

void CodeGenerator::emitCall(const CallExpr& expr, bool want) {
    const Expr& callee = *expr.callee;
    if (isCast(expr)) {
        // The value passes through; the type only informs the reader and the checks.
        emitExpr(*expr.arguments[0], want);
        return;
    }
    if (callee.kind == ExprKind::Identifier) {
        const std::string& name = as<IdentifierExpr>(callee).name;
        // A class's own and inherited methods win over the global functions of the same name
        // (stop() in a MovieClip subclass stops the instance).
        const bool isMember = !registerOf(name) && (!instanceMemberOwner(name).empty() ||
                                                    !staticMemberOwner(name).empty());
        // A builtin is tried only when neither a member nor a local has taken the name. It must
        // come before any argument is pushed, since a handled call returns here with its own code
        // complete.
        if (!isMember && !isDeclaredLocal(name) && emitBuiltinCall(expr, name, want)) return;
        if (auto reg = registerOf(name)) {
            emitArguments(expr.arguments);
            m_assembler.pushRegister(*reg);
            // An undefined method name makes CallMethod invoke the object itself, which is how a
            // function held in a register is called.
            m_assembler.pushUndefined();
            m_assembler.op(ActionCode::CallMethod);
        } else {
            emitArguments(expr.arguments);
            if (emitMemberHolder(name)) {
                // The holder was pushed above the arguments and the name goes on top, so the
                // function runs as a method with that object as `this`. CallFunction below takes a
                // name only.
                m_assembler.pushString(name);
                m_assembler.op(ActionCode::CallMethod);
            } else {
                m_assembler.pushString(name);
                m_assembler.op(ActionCode::CallFunction);
            }
        }
    } else if (callee.kind == ExprKind::Member) {
        const auto& member = as<MemberExpr>(callee);
        emitArguments(expr.arguments);
        emitMemberObject(member);
        m_assembler.pushString(member.name);
        m_assembler.op(ActionCode::CallMethod);
    } else if (callee.kind == ExprKind::Index) {
        const auto& index = as<IndexExpr>(callee);
        emitArguments(expr.arguments);
        emitExpr(*index.object);
        emitExpr(*index.index);
        m_assembler.op(ActionCode::CallMethod);
    } else {
        // super(...), or any expression that yields a function: call it as it is.
        emitArguments(expr.arguments);
        emitExpr(callee);
        m_assembler.pushUndefined();
        m_assembler.op(ActionCode::CallMethod);
    }
    if (!want) m_assembler.op(ActionCode::Pop);
}

void CodeGenerator::emitNew(const NewExpr& expr) {
    const Expr& callee = *expr.callee;
    // Arguments go in before the constructor is resolved, since each branch below ends with an
    // action that expects the constructor above them.
    emitArguments(expr.arguments);
    if (callee.kind == ExprKind::Identifier) {
        const std::string& name = as<IdentifierExpr>(callee).name;
        // The name is looked up as a read of it would be: a local, then a member of the class
        // (a field holding a constructor, `new cellClass()`), then a class by its full name.
        if (auto reg = registerOf(name)) {
            m_assembler.pushRegister(*reg);
            m_assembler.pushString("");
            m_assembler.op(ActionCode::NewMethod);
            return;
        }
        if (emitMemberHolder(name)) {
            m_assembler.pushString(name);
            m_assembler.op(ActionCode::NewMethod);
            return;
        }
        std::string className = resolveClass(name);
        // A packaged class is reached through its package object: with mx.controls.Button
        // imported, `new Button()` pushes the path mx.controls and then "Button". A class without
        // a package, or an unknown name, falls through to NewObject, which looks the name up at
        // run time.
        if (!className.empty() && className.find('.') != std::string::npos) {
            emitPath(packageOf(className));
            m_assembler.pushString(shortNameOf(className));
            m_assembler.op(ActionCode::NewMethod);
            return;
        }
        m_assembler.pushString(name);
        m_assembler.op(ActionCode::NewObject);
        return;
    }
    if (callee.kind == ExprKind::Member) {
        // Going through emitMemberObject lets `new Sub.Item()` find an Item that a superclass of
        // Sub declares as a static.
        emitMemberObject(as<MemberExpr>(callee));
        m_assembler.pushString(as<MemberExpr>(callee).name);
        m_assembler.op(ActionCode::NewMethod);
        return;
    }
    if (callee.kind == ExprKind::Index) {
        emitExpr(*as<IndexExpr>(callee).object);
        emitExpr(*as<IndexExpr>(callee).index);
        m_assembler.op(ActionCode::NewMethod);
        return;
    }
    emitExpr(callee);
    m_assembler.pushString("");
    m_assembler.op(ActionCode::NewMethod);
}

} // namespace ascompiler
