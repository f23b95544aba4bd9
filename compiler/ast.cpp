#include "compiler/ast.h"

namespace ascompiler {

void ExprDeleter::operator()(Expr* expr) const {
    std::vector<ExprPtr> pending;
    expr->releaseChildren(pending);
    delete expr;
    while (!pending.empty()) {
        ExprPtr next = std::move(pending.back());
        pending.pop_back();
        if (!next) continue;
        Expr* raw = next.release();
        raw->releaseChildren(pending);
        delete raw; // childless now: its destructor does not recurse
    }
}

} // namespace ascompiler
