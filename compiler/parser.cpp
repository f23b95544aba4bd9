/*
 * Builds the syntax tree of a program by recursive descent over the token list of each source
 * file. Statement methods call one another and the expression methods, which are layered from
 * comma and assignment down through conditional, binary, unary and postfix to primary expressions.
 * An include directive runs a nested parser whose statements are placed where the directive stood.
 * A shared nesting count bounds recursion and tree depth. After an error a panic flag silences
 * further messages until the parser has skipped to a likely statement boundary, so a tree is
 * returned even for faulty input.
 */
#include "compiler/parser.h"

#include "compiler/lexer.h"

#include <cmath>
#include <cstdio>

namespace ascompiler {

namespace {

// Deeper nesting than this is reported instead of risking the native stack.
constexpr int maxNesting = 400;
// The program's own file has depth 0, so files at depths 1 to 16 can be loaded and a directive
// inside a file at depth 16 is refused.
constexpr int maxIncludeDepth = 16;
// The depth limit alone lets a file that includes itself a few times expand exponentially, so
// the included files of one program are also bounded in number and in total size.
constexpr std::size_t maxIncludedFiles = 256;
// 16 * 1048576 = 16777216 bytes.
constexpr std::size_t maxIncludedBytes = 16u << 20;

// What the files included so far have used of the limits, shared by every file of one program.
struct IncludeBudget {
    // Counts directives before their file is loaded, so one that fails to load uses up a place
    // too. A file included twice counts twice.
    std::size_t files = 0;
    // Adds up the text of the included files; the program's own file is not part of it.
    std::size_t bytes = 0;
};

// Describes how parseBinary() treats one token kind. When logical is set, isAnd selects the
// operator and op is only a filler; otherwise isAnd has no meaning.
struct BinaryOperator {
    int precedence; // 0: not a binary operator
    BinaryOp op;
    bool logical;
    bool isAnd;
};

// Binding strength of each binary operator; all of them associate to the left.
BinaryOperator binaryOperator(TokenKind kind) {
    // A higher number binds tighter, from 1 to 10. parseBinary() asks for one level more when it
    // reads a right operand, so these numbers must stay consecutive in meaning but need no gaps.
    switch (kind) {
    case TokenKind::OrOr:
        return {1, BinaryOp::Add, true, false};
    case TokenKind::AndAnd:
        return {2, BinaryOp::Add, true, true};
    case TokenKind::Pipe:
        return {3, BinaryOp::BitOr, false, false};
    case TokenKind::Caret:
        return {4, BinaryOp::BitXor, false, false};
    case TokenKind::Ampersand:
        return {5, BinaryOp::BitAnd, false, false};
    case TokenKind::Equal:
        return {6, BinaryOp::Equal, false, false};
    case TokenKind::NotEqual:
        return {6, BinaryOp::NotEqual, false, false};
    case TokenKind::StrictEqual:
        return {6, BinaryOp::StrictEqual, false, false};
    case TokenKind::StrictNotEqual:
        return {6, BinaryOp::StrictNotEqual, false, false};
    case TokenKind::Less:
        return {7, BinaryOp::Less, false, false};
    case TokenKind::Greater:
        return {7, BinaryOp::Greater, false, false};
    case TokenKind::LessEqual:
        return {7, BinaryOp::LessEqual, false, false};
    case TokenKind::GreaterEqual:
        return {7, BinaryOp::GreaterEqual, false, false};
    case TokenKind::Instanceof:
        return {7, BinaryOp::Instanceof, false, false};
    case TokenKind::ShiftLeft:
        return {8, BinaryOp::ShiftLeft, false, false};
    case TokenKind::ShiftRight:
        return {8, BinaryOp::ShiftRight, false, false};
    case TokenKind::UnsignedShiftRight:
        return {8, BinaryOp::UnsignedShiftRight, false, false};
    case TokenKind::Plus:
        return {9, BinaryOp::Add, false, false};
    case TokenKind::Minus:
        return {9, BinaryOp::Subtract, false, false};
    case TokenKind::Star:
        return {10, BinaryOp::Multiply, false, false};
    case TokenKind::Slash:
        return {10, BinaryOp::Divide, false, false};
    case TokenKind::Percent:
        return {10, BinaryOp::Modulo, false, false};
    default:
        // Precedence 0 marks the end of a binary expression: a token such as ')' or ';' stops the
        // loop in parseBinary().
        return {0, BinaryOp::Add, false, false};
    }
}

// The operator a compound assignment applies; nullopt for plain `=`.
bool assignmentOperator(TokenKind kind, std::optional<BinaryOp>& op) {
    // The return value says whether the token is an assignment at all, since an empty op already
    // stands for plain assignment. On false op is left as it was.
    switch (kind) {
    case TokenKind::Assign:
        op.reset();
        return true;
    case TokenKind::PlusAssign:
        op = BinaryOp::Add;
        return true;
    case TokenKind::MinusAssign:
        op = BinaryOp::Subtract;
        return true;
    case TokenKind::StarAssign:
        op = BinaryOp::Multiply;
        return true;
    case TokenKind::SlashAssign:
        op = BinaryOp::Divide;
        return true;
    case TokenKind::PercentAssign:
        op = BinaryOp::Modulo;
        return true;
    case TokenKind::ShiftLeftAssign:
        op = BinaryOp::ShiftLeft;
        return true;
    case TokenKind::ShiftRightAssign:
        op = BinaryOp::ShiftRight;
        return true;
    case TokenKind::UnsignedShiftRightAssign:
        op = BinaryOp::UnsignedShiftRight;
        return true;
    case TokenKind::AmpersandAssign:
        op = BinaryOp::BitAnd;
        return true;
    case TokenKind::PipeAssign:
        op = BinaryOp::BitOr;
        return true;
    case TokenKind::CaretAssign:
        op = BinaryOp::BitXor;
        return true;
    default:
        return false;
    }
}

// Parentheses leave no node behind, so "(a)" passes just as "a" does. A call result such as "f()"
// does not.
bool isReference(const Expr& expr) {
    return expr.kind == ExprKind::Identifier || expr.kind == ExprKind::Member ||
           expr.kind == ExprKind::Index;
}

// Gives a numeric property key the name it is stored under, so that 1, 1.0 and 0x1 all become "1".
std::string numberToName(double value) {
    // The bound keeps the cast within the range of long long. A value of 1e15 goes to the
    // formatted branch and becomes "1e+15", while 0.5 gets there for having a fraction.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

template <class T> std::unique_ptr<T> make(const SourcePosition& position) {
    return std::make_unique<T>(position);
}

// Parses one source file. Its references to the diagnostics, the loader and the budget must
// outlive it.
class Parser {
public:
    // An included file starts at the nesting of the directive that names it, so that includes
    // inside blocks cannot stack past the nesting limit.
    Parser(const LoadedSource& source, Diagnostics& diagnostics, const IncludeLoader& loadInclude,
           IncludeBudget& includeBudget, int includeDepth, int nesting)
        : m_diagnostics(diagnostics)
        , m_loadInclude(loadInclude)
        , m_includeBudget(includeBudget)
        , m_includeDepth(includeDepth)
        , m_nesting(nesting) {
        // The whole file is tokenized before any parsing starts. The list is not changed
        // afterwards, so references to tokens stay valid while the parser moves on.
        m_tokens =
            tokenize(source.text, std::make_shared<const std::string>(source.name), diagnostics);
    }

    // Ends because parseStatementInto() moves on by at least one token each time, even when it
    // meets nothing it can use.
    StmtList parseAll() {
        StmtList body;
        while (!check(TokenKind::EndOfInput))
            parseStatementInto(body);
        return body;
    }

private:
    // ----- token access -----------------------------------------------------------------------

    const Token& current() const { return m_tokens[m_index]; }
    // Clamped to the last token, so looking past the end sees the end of input again.
    const Token& lookahead(std::size_t n = 1) const {
        return m_tokens[std::min(m_index + n, m_tokens.size() - 1)];
    }
    bool check(TokenKind kind) const { return current().kind == kind; }
    // For words that have a meaning in certain places but arrive as plain identifiers, such as
    // "static" or "get". Elsewhere they remain usable as names.
    bool checkWord(std::string_view word) const {
        return check(TokenKind::Identifier) && current().text == word;
    }

    // Returns the token that was current. The index stays on the last token, so current() is valid
    // however often this is called at the end.
    const Token& advance() {
        const Token& token = m_tokens[m_index];
        if (m_index + 1 < m_tokens.size()) ++m_index;
        return token;
    }

    bool match(TokenKind kind) {
        if (!check(kind)) return false;
        advance();
        return true;
    }

    // Reports the first error and drops later ones until synchronize() clears the flag, because
    // they are mostly consequences of the first. Parsing itself continues.
    void errorAt(const SourcePosition& position, const std::string& message) {
        if (m_panic) return;
        m_panic = true;
        m_diagnostics.error(position, message);
    }

    void expected(const std::string& what) {
        if (check(TokenKind::Invalid)) {
            m_panic = true; // the lexer has said what is wrong here
            return;
        }
        std::string found =
            check(TokenKind::EndOfInput) ? "end of input" : "'" + current().text + "'";
        errorAt(current().position, "expected " + what + " but found " + found);
    }

    // Does not consume the token on a mismatch. Most callers ignore the result and carry on,
    // relying on the panic flag to keep the follow-up errors quiet.
    bool expect(TokenKind kind, const char* what = nullptr) {
        if (match(kind)) return true;
        expected(what ? what : describe(kind));
        return false;
    }

    // An empty result means failure, as an identifier has at least one character. Callers test for
    // it to leave their loops.
    std::string expectIdentifier(const char* what) {
        if (check(TokenKind::Identifier)) return advance().text;
        expected(what);
        return {};
    }

    // Identifier or keyword: member names after '.' and object keys may be either.
    bool isNameToken() const {
        // Relies on the order of the enumeration: the keyword kinds must lie between Break and
        // With. A keyword placed outside that range would no longer be accepted as a member name.
        TokenKind kind = current().kind;
        return kind == TokenKind::Identifier ||
               (kind >= TokenKind::Break && kind <= TokenKind::With);
    }

    // A statement may end without a semicolon before '}', at the end of input or where the next
    // token starts a new line. "a b" on one line is therefore an error, while the same words on
    // two lines are two statements.
    void endStatement() {
        if (match(TokenKind::Semicolon)) return;
        if (check(TokenKind::RightBrace) || check(TokenKind::EndOfInput) || current().newlineBefore)
            return;
        expected("';'");
    }

    // Skips to the next statement boundary after an error.
    void synchronize() {
        // Cleared first so that the next statement can report its own errors. A semicolon is
        // consumed, but the other stopping tokens are left for the caller, so the index may not
        // move at all and callers have to check for that.
        m_panic = false;
        while (!check(TokenKind::EndOfInput)) {
            if (match(TokenKind::Semicolon)) return;
            switch (current().kind) {
            case TokenKind::RightBrace:
            case TokenKind::LeftBrace:
            case TokenKind::Var:
            case TokenKind::Function:
            case TokenKind::If:
            case TokenKind::While:
            case TokenKind::Do:
            case TokenKind::For:
            case TokenKind::Switch:
            case TokenKind::Return:
            case TokenKind::Try:
            case TokenKind::Throw:
            case TokenKind::Class:
            case TokenKind::Import:
                return;
            default:
                if (current().newlineBefore) return;
                advance();
            }
        }
    }

    // Counts one level for as long as it lives. The count goes up even when the limit is exceeded,
    // so the destructor can take it down again without a condition. Callers must test ok before
    // they recurse further.
    struct NestingGuard {
        Parser& parser;
        bool ok;
        explicit NestingGuard(Parser& p)
            : parser(p)
            , ok(++p.m_nesting <= maxNesting) {
            if (!ok) p.errorAt(p.current().position, "expected less deeply nested code");
        }
        ~NestingGuard() { --parser.m_nesting; }
    };

    // ----- statements -------------------------------------------------------------------------

    void parseStatementInto(StmtList& body) {
        // Handled here and not in parseStatement(), because a directive can add many statements to
        // the list. As the single body of an "if" or a loop it is therefore an error.
        if (check(TokenKind::Include)) {
            includeInto(body);
            return;
        }
        std::size_t before = m_index;
        StmtPtr statement = parseStatement();
        if (statement) body.push_back(std::move(statement));
        if (m_panic) {
            synchronize();
            // If the failing token is also one where synchronize() stops, such as a stray '}',
            // nothing has been consumed. Stepping over it keeps the calling loops from running
            // forever.
            if (m_index == before && !check(TokenKind::EndOfInput)) advance();
        }
    }

    // Parses the named file completely and adds its statements to the list that holds the
    // directive, so an include inside a block contributes to that block.
    void includeInto(StmtList& body) {
        const Token& directive = advance();
        if (m_includeDepth >= maxIncludeDepth) {
            errorAt(directive.position, "expected fewer nested '#include' files");
            return;
        }
        if (++m_includeBudget.files > maxIncludedFiles) {
            errorAt(directive.position, "expected at most " + std::to_string(maxIncludedFiles) +
                                            " '#include' files in all");
            return;
        }
        // With no loader set, each include is treated like a file that was not found.
        std::optional<LoadedSource> loaded =
            m_loadInclude ? m_loadInclude(directive.text, directive.position) : std::nullopt;
        if (!loaded) {
            errorAt(directive.position,
                    "expected an existing file to include: '" + directive.text + "'");
            // The directive is a single token and already consumed, so there is nothing to skip.
            // Clearing the flag lets the following statement report its own errors.
            m_panic = false;
            return;
        }
        m_includeBudget.bytes += loaded->text.size();
        if (m_includeBudget.bytes > maxIncludedBytes) {
            errorAt(directive.position, "expected at most 16 MiB of included source in all");
            return;
        }
        // The nested parser has its own tokens and panic flag, so an error in the included file
        // does not silence this one. Diagnostics and budget are shared, which makes the limits
        // hold across all files.
        Parser nested(*loaded, m_diagnostics, m_loadInclude, m_includeBudget, m_includeDepth + 1,
                      m_nesting);
        for (StmtPtr& statement : nested.parseAll())
            body.push_back(std::move(statement));
    }

    // Returns null at the end of input or when the nesting limit is exceeded, in both cases with
    // the panic flag set. Bodies of loops and conditions can therefore be null in the tree of a
    // faulty program.
    StmtPtr parseStatement() {
        NestingGuard guard(*this);
        if (!guard.ok) return nullptr;
        const SourcePosition position = current().position;
        switch (current().kind) {
        case TokenKind::LeftBrace: {
            auto block = make<BlockStmt>(position);
            block->body = parseBlock();
            return block;
        }
        case TokenKind::Semicolon:
            advance();
            return make<EmptyStmt>(position);
        case TokenKind::Var: {
            advance();
            auto statement = parseVarDeclarations(position);
            endStatement();
            return statement;
        }
        case TokenKind::Function:
            // Without a name after it, "function" starts an expression statement, so control
            // leaves the switch and reaches the code at its end.
            if (lookahead().kind == TokenKind::Identifier) {
                advance();
                auto statement = make<FunctionStmt>(position);
                statement->function = parseFunctionRest(position, advance().text);
                return statement;
            }
            break;
        case TokenKind::If:
            return parseIf();
        case TokenKind::While: {
            advance();
            auto loop = make<WhileStmt>(position);
            loop->condition = parseParenthesized();
            loop->body = parseStatement();
            return loop;
        }
        case TokenKind::Do: {
            advance();
            auto loop = make<DoWhileStmt>(position);
            loop->body = parseStatement();
            expect(TokenKind::While);
            loop->condition = parseParenthesized();
            // The semicolon after a do-while is optional even when another statement follows on
            // the same line.
            match(TokenKind::Semicolon);
            return loop;
        }
        case TokenKind::For:
            return parseFor();
        case TokenKind::Switch:
            return parseSwitch();
        case TokenKind::Break:
        case TokenKind::Continue: {
            bool isBreak = advance().kind == TokenKind::Break;
            std::string label;
            // A label must stand on the same line. In "break" followed by a line with "x" the
            // second line is a statement of its own.
            if (check(TokenKind::Identifier) && !current().newlineBefore) label = advance().text;
            endStatement();
            if (isBreak) {
                auto statement = make<BreakStmt>(position);
                statement->label = std::move(label);
                return statement;
            }
            auto statement = make<ContinueStmt>(position);
            statement->label = std::move(label);
            return statement;
        }
        case TokenKind::Return: {
            advance();
            auto statement = make<ReturnStmt>(position);
            // A line break after "return" ends the statement, so an expression on the next line is
            // not its value.
            if (!check(TokenKind::Semicolon) && !check(TokenKind::RightBrace) &&
                !check(TokenKind::EndOfInput) && !current().newlineBefore)
                statement->value = parseExpression();
            endStatement();
            return statement;
        }
        case TokenKind::With: {
            advance();
            auto statement = make<WithStmt>(position);
            statement->object = parseParenthesized();
            statement->body = parseStatement();
            return statement;
        }
        case TokenKind::Try:
            return parseTry();
        case TokenKind::Throw: {
            advance();
            auto statement = make<ThrowStmt>(position);
            // Unlike "return", "throw" needs a value, so a line break here is an error and does
            // not end the statement.
            if (current().newlineBefore) {
                expected("an expression after 'throw'");
                return statement;
            }
            statement->value = parseExpression();
            endStatement();
            return statement;
        }
        case TokenKind::Import: {
            advance();
            auto statement = make<ImportStmt>(position);
            statement->name = parseDottedName("a class or package name", true);
            endStatement();
            return statement;
        }
        case TokenKind::Class:
        case TokenKind::Interface:
            return parseClass(position, false, false);
        case TokenKind::Identifier:
            // Looks ahead past at most two modifiers for "class" or "interface", since both
            // modifiers are ordinary identifiers. A variable named "dynamic" thus still parses as
            // an expression.
            if (isClassModifier(current()) &&
                (lookahead().kind == TokenKind::Class || lookahead().kind == TokenKind::Interface ||
                 (isClassModifier(lookahead()) && (lookahead(2).kind == TokenKind::Class ||
                                                   lookahead(2).kind == TokenKind::Interface)))) {
                bool isDynamic = false, isIntrinsic = false;
                while (isClassModifier(current())) {
                    const std::string& word = advance().text;
                    // Flags are accumulated, so the modifiers may come in either order.
                    isDynamic |= word == "dynamic";
                    isIntrinsic |= word == "intrinsic";
                }
                return parseClass(position, isDynamic, isIntrinsic);
            }
            // Only an identifier directly followed by ':' is a label; this is decided before the
            // token could be read as an expression.
            if (lookahead().kind == TokenKind::Colon) {
                auto statement = make<LabeledStmt>(position);
                statement->label = advance().text;
                advance();
                statement->body = parseStatement();
                return statement;
            }
            // The name is an ordinary identifier, and only a following '(' makes it this
            // statement. In "tellTarget = 1" it is a variable.
            if (current().text == "tellTarget" && lookahead().kind == TokenKind::LeftParen) {
                advance();
                auto statement = make<TellTargetStmt>(position);
                statement->target = parseParenthesized();
                statement->body = parseStatement();
                return statement;
            }
            break;
        case TokenKind::EndOfInput:
            expected("a statement");
            return nullptr;
        default:
            break;
        }
        // Reached by anything that no case above claimed. A token that cannot start an expression
        // is reported by parsePrimary().
        auto statement = make<ExpressionStmt>(position);
        statement->expression = parseExpression();
        endStatement();
        return statement;
    }

    // Returns just the statements, without a node, as functions, try and catch store the list
    // directly. The end of input also stops the loop, so a missing '}' is reported once.
    StmtList parseBlock() {
        StmtList body;
        if (!expect(TokenKind::LeftBrace)) return body;
        while (!check(TokenKind::RightBrace) && !check(TokenKind::EndOfInput))
            parseStatementInto(body);
        expect(TokenKind::RightBrace, "'}'");
        return body;
    }

    ExprPtr parseParenthesized() {
        expect(TokenKind::LeftParen);
        ExprPtr expression = parseExpression();
        expect(TokenKind::RightParen);
        return expression;
    }

    // An empty name in the result means that no type was written.
    TypeName parseOptionalType() {
        TypeName type;
        if (!match(TokenKind::Colon)) return type;
        type.position = current().position;
        type.name = parseDottedName("a type name", false);
        return type;
    }

    // Reads names such as "a.b.C". With the wildcard allowed, "a.b.*" ends the name at once and
    // the star is kept in the text. After an error the part read so far is returned.
    std::string parseDottedName(const char* what, bool allowWildcard) {
        std::string name = expectIdentifier(what);
        while (!name.empty() && match(TokenKind::Dot)) {
            if (allowWildcard && match(TokenKind::Star)) return name + ".*";
            std::string part = expectIdentifier(what);
            if (part.empty()) break;
            name += "." + part;
        }
        return name;
    }

    // Called with "var" consumed. It leaves the end of the statement to the caller, because a
    // plain declaration may end at a line break while one in a "for" header needs its semicolon.
    std::unique_ptr<VarStmt> parseVarDeclarations(const SourcePosition& position) {
        auto statement = make<VarStmt>(position);
        do {
            VarDeclarator declarator;
            declarator.position = current().position;
            declarator.name = expectIdentifier("a variable name");
            if (declarator.name.empty()) break;
            declarator.type = parseOptionalType();
            if (match(TokenKind::Assign)) declarator.init = parseAssignment(true);
            statement->declarations.push_back(std::move(declarator));
        } while (match(TokenKind::Comma));
        return statement;
    }

    StmtPtr parseIf() {
        auto statement = make<IfStmt>(advance().position);
        statement->condition = parseParenthesized();
        statement->then = parseStatement();
        // The innermost open "if" gets here first, so in "if (a) if (b) x; else y;" the "else"
        // belongs to "if (b)".
        if (match(TokenKind::Else)) statement->otherwise = parseStatement();
        return statement;
    }

    // Decides between the counting and the "in" form by looking at what follows the first name or
    // expression. Once "in" has been consumed, finishForIn() reads the rest for all three ways of
    // writing that form.
    StmtPtr parseFor() {
        const SourcePosition position = advance().position;
        expect(TokenKind::LeftParen);
        StmtPtr init;
        if (check(TokenKind::Var)) {
            const SourcePosition varPosition = advance().position;
            if (check(TokenKind::Identifier) && lookahead().kind == TokenKind::In) {
                auto loop = make<ForInStmt>(position);
                loop->declares = true;
                loop->variable = advance().text;
                advance();
                return finishForIn(std::move(loop));
            }
            if (check(TokenKind::Identifier) && lookahead().kind == TokenKind::Colon) {
                // `for (var k:String in o)`: the type is only a note for the reader
                std::size_t mark = m_index;
                std::string name = advance().text;
                parseOptionalType();
                if (match(TokenKind::In)) {
                    auto loop = make<ForInStmt>(position);
                    loop->declares = true;
                    loop->variable = std::move(name);
                    return finishForIn(std::move(loop));
                }
                // For "for (var i:Number = 0; ...)" no "in" follows the type, so the parser goes
                // back to the name and reads it again as a declaration. Moving the index is
                // enough, since the first reading put nothing in the tree.
                m_index = mark;
            }
            init = parseVarDeclarations(varPosition);
        } else if (!check(TokenKind::Semicolon)) {
            const SourcePosition initPosition = current().position;
            ExprPtr expression = parseExpression(false);
            if (match(TokenKind::In)) {
                // The loop assigns each name to this target, so "for (a.b in o)" is accepted and
                // "for (f() in o)" is reported.
                if (!isReference(*expression))
                    errorAt(initPosition, "expected a variable or member before 'in'");
                auto loop = make<ForInStmt>(position);
                loop->target = std::move(expression);
                return finishForIn(std::move(loop));
            }
            auto statement = make<ExpressionStmt>(initPosition);
            statement->expression = std::move(expression);
            init = std::move(statement);
        }
        // Each of the three parts may be missing and is then left unset, as in "for (;;)".
        auto loop = make<ForStmt>(position);
        loop->init = std::move(init);
        expect(TokenKind::Semicolon);
        if (!check(TokenKind::Semicolon)) loop->condition = parseExpression();
        expect(TokenKind::Semicolon);
        if (!check(TokenKind::RightParen)) loop->update = parseExpression();
        expect(TokenKind::RightParen);
        loop->body = parseStatement();
        return loop;
    }

    StmtPtr finishForIn(std::unique_ptr<ForInStmt> loop) {
        loop->object = parseExpression();
        expect(TokenKind::RightParen);
        loop->body = parseStatement();
        return loop;
    }

    StmtPtr parseSwitch() {
        auto statement = make<SwitchStmt>(advance().position);
        statement->discriminant = parseParenthesized();
        if (!expect(TokenKind::LeftBrace)) return statement;
        bool sawDefault = false;
        while (!check(TokenKind::RightBrace) && !check(TokenKind::EndOfInput)) {
            SwitchCase clause;
            clause.position = current().position;
            if (match(TokenKind::Case)) {
                clause.test = parseExpression();
            } else if (match(TokenKind::Default)) {
                if (sawDefault) errorAt(clause.position, "expected only one 'default' in a switch");
                sawDefault = true;
            } else {
                // Statement boundaries such as '{' or 'var' stop synchronize() without being
                // consumed; step over them so the loop always moves on.
                const std::size_t before = m_index;
                expected("'case' or 'default'");
                synchronize();
                if (m_index == before) advance();
                continue;
            }
            expect(TokenKind::Colon);
            // The body runs up to the next label or the closing brace. In "case 1: case 2: x;" the
            // first clause gets an empty body and the second holds the statement. A clause for
            // "default" has no test.
            while (!check(TokenKind::Case) && !check(TokenKind::Default) &&
                   !check(TokenKind::RightBrace) && !check(TokenKind::EndOfInput))
                parseStatementInto(clause.body);
            statement->cases.push_back(std::move(clause));
        }
        expect(TokenKind::RightBrace, "'}'");
        return statement;
    }

    StmtPtr parseTry() {
        auto statement = make<TryStmt>(advance().position);
        statement->body = parseBlock();
        while (check(TokenKind::Catch)) {
            CatchClause clause;
            clause.position = advance().position;
            expect(TokenKind::LeftParen);
            clause.name = expectIdentifier("a name for the caught value");
            clause.type = parseOptionalType();
            expect(TokenKind::RightParen);
            clause.body = parseBlock();
            statement->catches.push_back(std::move(clause));
        }
        if (match(TokenKind::Finally)) statement->finally = parseBlock();
        // A try block alone is an error; either kind of handler is enough.
        if (statement->catches.empty() && !statement->finally)
            expected("'catch' or 'finally' after the try block");
        return statement;
    }

    // ----- functions and classes --------------------------------------------------------------

    std::shared_ptr<FunctionNode> parseFunctionRest(const SourcePosition& position,
                                                    std::string name, bool bodyOptional = false) {
        // Called with "function" and any name already consumed, so the next token should be '('.
        // It serves statements, expressions and class methods alike.
        auto function = std::make_shared<FunctionNode>();
        function->position = position;
        function->name = std::move(name);
        expect(TokenKind::LeftParen);
        if (!check(TokenKind::RightParen)) {
            do {
                Parameter parameter;
                parameter.position = current().position;
                parameter.name = expectIdentifier("a parameter name");
                // The missing name has been reported, so the checks that follow fail quietly and
                // the caller still receives a function node.
                if (parameter.name.empty()) break;
                parameter.type = parseOptionalType();
                function->parameters.push_back(std::move(parameter));
            } while (match(TokenKind::Comma));
        }
        expect(TokenKind::RightParen);
        function->returnType = parseOptionalType();
        // A declaration without a body ends like a statement. If a '{' does follow, the body is
        // parsed even where it is optional.
        if (bodyOptional && !check(TokenKind::LeftBrace)) {
            function->hasBody = false;
            endStatement();
            return function;
        }
        function->body = parseBlock();
        return function;
    }

    static bool isClassModifier(const Token& token) {
        return token.kind == TokenKind::Identifier &&
               (token.text == "dynamic" || token.text == "intrinsic");
    }

    // Called on the "class" or "interface" token, with the modifiers already read by
    // parseStatement(). A missing '{' returns the node with its header only.
    StmtPtr parseClass(const SourcePosition& position, bool isDynamic, bool isIntrinsic) {
        auto statement = make<ClassStmt>(position);
        statement->isInterface = advance().kind == TokenKind::Interface;
        statement->isDynamic = isDynamic;
        statement->isIntrinsic = isIntrinsic;
        statement->name = parseDottedName("a class name", false);
        if (match(TokenKind::Extends)) {
            if (statement->isInterface) {
                // An interface may extend several others, which are kept in the same list that
                // holds the implemented interfaces of a class. A class has one superclass.
                statement->interfaces = parseTypeList();
            } else {
                statement->superclass.position = current().position;
                statement->superclass.name = parseDottedName("a superclass name", false);
            }
        }
        if (!statement->isInterface && match(TokenKind::Implements))
            statement->interfaces = parseTypeList();
        if (!expect(TokenKind::LeftBrace)) return statement;
        while (!check(TokenKind::RightBrace) && !check(TokenKind::EndOfInput)) {
            std::size_t before = m_index;
            parseMember(*statement);
            if (m_panic) {
                synchronize();
                // The same guard as for statements: a token such as '{' stops synchronize()
                // without being consumed and would otherwise be offered to parseMember() again and
                // again.
                if (m_index == before && !check(TokenKind::EndOfInput)) advance();
            }
        }
        expect(TokenKind::RightBrace, "'}'");
        return statement;
    }

    std::vector<TypeName> parseTypeList() {
        std::vector<TypeName> types;
        do {
            TypeName type;
            type.position = current().position;
            type.name = parseDottedName("an interface name", false);
            if (type.name.empty()) break;
            types.push_back(std::move(type));
        } while (match(TokenKind::Comma));
        return types;
    }

    // Adds what it reads to the class. One "var" can add several members that share the modifiers.
    // After an error it returns early and leaves the recovery to parseClass().
    void parseMember(ClassStmt& owner) {
        if (match(TokenKind::Semicolon)) return;
        bool isStatic = false;
        bool isPrivate = false;
        // Modifiers may come in any order and may repeat. "public" is accepted without being
        // recorded, as a member is not private unless marked so.
        while (checkWord("static") || checkWord("public") || checkWord("private")) {
            const std::string& word = advance().text;
            isStatic |= word == "static";
            isPrivate |= word == "private";
        }
        const SourcePosition position = current().position;
        if (match(TokenKind::Var)) {
            do {
                ClassMember member;
                member.kind = MemberKind::Variable;
                member.position = current().position;
                member.isStatic = isStatic;
                member.isPrivate = isPrivate;
                member.name = expectIdentifier("a member name");
                if (member.name.empty()) return;
                member.type = parseOptionalType();
                if (match(TokenKind::Assign)) member.init = parseAssignment(true);
                owner.members.push_back(std::move(member));
            } while (match(TokenKind::Comma));
            endStatement();
            return;
        }
        if (!match(TokenKind::Function)) {
            expected("'var' or 'function' in the class body");
            return;
        }
        ClassMember member;
        member.kind = MemberKind::Method;
        member.position = position;
        member.isStatic = isStatic;
        member.isPrivate = isPrivate;
        // A name must follow for this to be an accessor: "function get x()" is a getter for x,
        // while "function get()" is a method named "get".
        if ((checkWord("get") || checkWord("set")) && lookahead().kind == TokenKind::Identifier) {
            member.kind = advance().text == "get" ? MemberKind::Getter : MemberKind::Setter;
        }
        member.name = expectIdentifier("a method name");
        if (member.name.empty()) return;
        // Interfaces and intrinsic classes only declare their methods.
        member.function =
            parseFunctionRest(position, member.name, owner.isInterface || owner.isIntrinsic);
        owner.members.push_back(std::move(member));
    }

    // ----- expressions ------------------------------------------------------------------------

    ExprPtr parseExpression(bool allowIn = true) {
        ExprPtr expression = parseAssignment(allowIn);
        // Without a comma the expression is returned as it is. "a, b, c" becomes one node with
        // three entries, so a long list does not deepen the tree.
        if (!check(TokenKind::Comma)) return expression;
        auto comma = make<CommaExpr>(current().position);
        comma->expressions.push_back(std::move(expression));
        while (match(TokenKind::Comma) && !m_panic)
            comma->expressions.push_back(parseAssignment(allowIn));
        return comma;
    }

    // Returns a node even beyond the nesting limit, because callers read the position or kind of
    // the result without testing for null.
    ExprPtr parseAssignment(bool allowIn) {
        NestingGuard guard(*this);
        if (!guard.ok) return make<UndefinedExpr>(current().position);
        ExprPtr target = parseConditional(allowIn);
        std::optional<BinaryOp> op;
        if (!assignmentOperator(current().kind, op)) return target;
        const Token& operatorToken = advance();
        // The target was parsed before the operator was seen, so it can only be checked now. The
        // node is built regardless, and the error is kept in the diagnostics.
        if (!isReference(*target))
            errorAt(target->position,
                    "expected a variable or member before '" + operatorToken.text + "'");
        auto assignment = make<AssignExpr>(operatorToken.position);
        assignment->op = op;
        assignment->target = std::move(target);
        // Recursing for the value makes assignment group to the right: "a = b = 3" assigns 3 to b
        // and the result to a.
        assignment->value = parseAssignment(allowIn);
        return assignment;
    }

    ExprPtr parseConditional(bool allowIn) {
        ExprPtr condition = parseBinary(1, allowIn);
        if (!check(TokenKind::Question)) return condition;
        auto conditional = make<ConditionalExpr>(advance().position);
        conditional->condition = std::move(condition);
        conditional->then = parseAssignment(true);
        expect(TokenKind::Colon, "':' in the conditional expression");
        // The last part may itself be a conditional, so "a ? b : c ? d : e" groups as "a ? b : (c
        // ? d : e)".
        conditional->otherwise = parseAssignment(allowIn);
        return conditional;
    }

    // Precedence climbing; operators of the level just built extend that node instead of
    // nesting it, so a chain of any length stays one node.
    ExprPtr parseBinary(int minimumPrecedence, bool allowIn) {
        ExprPtr left = parseUnary();
        int leftPrecedence = 0; // of the node this loop built last, 0 for an operand
        for (;;) {
            BinaryOperator info = binaryOperator(current().kind);
            if (info.precedence < minimumPrecedence || info.precedence == 0) return left;
            const SourcePosition position = advance().position;
            // Asking for a higher level leaves operators of the same level to this loop, which
            // groups them to the left. In "1 + 2 * 3 - 4" the right operand of '+' takes in "2 *
            // 3" but stops at '-', which then joins the node of '+'.
            ExprPtr right = parseBinary(info.precedence + 1, allowIn);
            // An operand in parentheses leaves the level at 0, so in "(a - b) - c" the inner node
            // is not extended but becomes the first operand of a new one. "a - b - c" is a single
            // node with two entries in its rest.
            const bool extend = leftPrecedence == info.precedence;
            leftPrecedence = info.precedence;
            if (info.logical) {
                if (!extend) {
                    auto logical = make<LogicalExpr>(position);
                    logical->isAnd = info.isAnd;
                    logical->operands.push_back(std::move(left));
                    left = std::move(logical);
                }
                as<LogicalExpr>(*left).operands.push_back(std::move(right));
            } else {
                if (!extend) {
                    auto binary = make<BinaryExpr>(position);
                    binary->first = std::move(left);
                    left = std::move(binary);
                }
                as<BinaryExpr>(*left).rest.push_back({info.op, std::move(right), position});
            }
            if (m_panic) return left;
        }
    }

    // The operand is again a unary expression, so "!!x" nests and "typeof a + b" applies "typeof"
    // to a alone. Postfix and member parts bind tighter: "-a.b" negates the member.
    ExprPtr parseUnary() {
        NestingGuard guard(*this);
        if (!guard.ok) return make<UndefinedExpr>(current().position);
        const SourcePosition position = current().position;
        std::optional<UnaryOp> op;
        switch (current().kind) {
        case TokenKind::Bang:
            op = UnaryOp::Not;
            break;
        case TokenKind::Minus:
            op = UnaryOp::Negate;
            break;
        case TokenKind::Plus:
            op = UnaryOp::Plus;
            break;
        case TokenKind::Tilde:
            op = UnaryOp::BitNot;
            break;
        case TokenKind::Typeof:
            op = UnaryOp::Typeof;
            break;
        case TokenKind::Void:
            op = UnaryOp::Void;
            break;
        case TokenKind::Delete:
            op = UnaryOp::Delete;
            break;
        case TokenKind::PlusPlus:
        case TokenKind::MinusMinus: {
            auto update = make<UpdateExpr>(position);
            update->increment = advance().kind == TokenKind::PlusPlus;
            update->prefix = true;
            update->target = parseUnary();
            if (!isReference(*update->target))
                errorAt(update->target->position, "expected a variable or member after '" +
                                                      std::string(update->increment ? "++" : "--") +
                                                      "'");
            return update;
        }
        default:
            return parsePostfix();
        }
        advance();
        auto unary = make<UnaryExpr>(position);
        unary->op = *op;
        unary->operand = parseUnary();
        if (*op == UnaryOp::Delete && !isReference(*unary->operand))
            errorAt(unary->operand->position, "expected a variable or member after 'delete'");
        return unary;
    }

    ExprPtr parsePostfix() {
        ExprPtr expression = parseCallOrMember(parsePrimaryOrNew());
        if ((check(TokenKind::PlusPlus) || check(TokenKind::MinusMinus)) &&
            !current().newlineBefore) {
            auto update = make<UpdateExpr>(current().position);
            update->increment = advance().kind == TokenKind::PlusPlus;
            update->prefix = false;
            if (!isReference(*expression))
                errorAt(expression->position, "expected a variable or member before '" +
                                                  std::string(update->increment ? "++" : "--") +
                                                  "'");
            update->target = std::move(expression);
            return update;
        }
        return expression;
    }

    // Recursing for the callee lets "new" be repeated, with the first argument list going to the
    // innermost one. A missing list leaves the arguments empty, and whatever follows, as in "new
    // A().b", is added by parseCallOrMember().
    ExprPtr parsePrimaryOrNew() {
        if (!check(TokenKind::New)) return parsePrimary();
        NestingGuard guard(*this);
        if (!guard.ok) return make<UndefinedExpr>(current().position);
        auto expression = make<NewExpr>(advance().position);
        // The constructor expression binds member accesses but not calls: `new a.B(1)`.
        expression->callee = parseMembersOnly(parsePrimaryOrNew());
        if (check(TokenKind::LeftParen)) expression->arguments = parseArguments();
        return expression;
    }

    // Each link of a member or call chain is one more level of the tree that later passes walk
    // recursively, so links count as nesting until the chain ends.
    struct ChainDepth {
        Parser& parser;
        int links = 0;
        explicit ChainDepth(Parser& p)
            : parser(p) {}
        ~ChainDepth() { parser.m_nesting -= links; }
        bool addLink() {
            // Counted before the test, so the destructor also takes back the link that went over
            // the limit.
            ++links;
            if (++parser.m_nesting <= maxNesting) return true;
            parser.errorAt(parser.current().position, "expression too deeply nested");
            return false;
        }
    };

    // Stops at '(' and leaves it to parsePrimaryOrNew(), which reads it as the arguments of "new".
    ExprPtr parseMembersOnly(ExprPtr expression) {
        ChainDepth depth(*this);
        for (;;) {
            if (!check(TokenKind::Dot) && !check(TokenKind::LeftBracket)) return expression;
            if (m_panic || !depth.addLink()) return expression;
            if (check(TokenKind::Dot)) {
                expression = parseDot(std::move(expression));
            } else if (check(TokenKind::LeftBracket)) {
                expression = parseIndex(std::move(expression));
            } else {
                return expression;
            }
        }
    }

    ExprPtr parseCallOrMember(ExprPtr expression) {
        ChainDepth depth(*this);
        for (;;) {
            if (!check(TokenKind::Dot) && !check(TokenKind::LeftBracket) &&
                !check(TokenKind::LeftParen))
                return expression;
            // The chain is cut off here after an error, and what was built so far is returned as
            // the expression.
            if (m_panic || !depth.addLink()) return expression;
            if (check(TokenKind::Dot)) {
                expression = parseDot(std::move(expression));
            } else if (check(TokenKind::LeftBracket)) {
                expression = parseIndex(std::move(expression));
            } else if (check(TokenKind::LeftParen)) {
                auto call = make<CallExpr>(expression->position);
                call->callee = std::move(expression);
                call->arguments = parseArguments();
                expression = std::move(call);
            } else {
                return expression;
            }
            if (m_panic) return expression;
        }
    }

    // Keywords are accepted as names, so "a.delete" is a member access. When no name follows, the
    // node is returned with an empty one and the error set.
    ExprPtr parseDot(ExprPtr object) {
        auto member = make<MemberExpr>(advance().position);
        member->object = std::move(object);
        if (isNameToken()) {
            member->name = advance().text;
        } else {
            expected("a member name after '.'");
        }
        return member;
    }

    ExprPtr parseIndex(ExprPtr object) {
        auto index = make<IndexExpr>(advance().position);
        index->object = std::move(object);
        index->index = parseExpression();
        expect(TokenKind::RightBracket, "']'");
        return index;
    }

    // Arguments are parsed below the comma level, so that a comma separates them. Unlike in an
    // array, a trailing comma is an error, because an expression must follow it.
    std::vector<ExprPtr> parseArguments() {
        std::vector<ExprPtr> arguments;
        expect(TokenKind::LeftParen);
        if (!check(TokenKind::RightParen)) {
            do {
                arguments.push_back(parseAssignment(true));
            } while (match(TokenKind::Comma) && !m_panic);
        }
        expect(TokenKind::RightParen, "')' after the arguments");
        return arguments;
    }

    // Each kind of token starts its own node. For a token that cannot start an expression nothing
    // is consumed and a placeholder is returned, so the result is not null.
    ExprPtr parsePrimary() {
        const Token& token = current();
        const SourcePosition position = token.position;
        switch (token.kind) {
        case TokenKind::Number: {
            auto number = make<NumberExpr>(position);
            number->value = advance().number;
            return number;
        }
        case TokenKind::String: {
            auto string = make<StringExpr>(position);
            string->value = advance().text;
            return string;
        }
        case TokenKind::True:
        case TokenKind::False: {
            auto boolean = make<BooleanExpr>(position);
            boolean->value = advance().kind == TokenKind::True;
            return boolean;
        }
        case TokenKind::Null:
            advance();
            return make<NullExpr>(position);
        case TokenKind::Undefined:
            advance();
            return make<UndefinedExpr>(position);
        case TokenKind::This:
            advance();
            return make<ThisExpr>(position);
        case TokenKind::Super:
            advance();
            return make<SuperExpr>(position);
        case TokenKind::Identifier: {
            auto identifier = make<IdentifierExpr>(position);
            identifier->name = advance().text;
            return identifier;
        }
        case TokenKind::LeftParen: {
            advance();
            ExprPtr inner = parseExpression();
            expect(TokenKind::RightParen);
            // No node records the parentheses; the grouping survives in the shape of the tree.
            return inner;
        }
        case TokenKind::LeftBracket:
            return parseArrayLiteral();
        case TokenKind::LeftBrace:
            return parseObjectLiteral();
        case TokenKind::Function: {
            advance();
            std::string name;
            // The name is optional here, in contrast to a function statement.
            if (check(TokenKind::Identifier)) name = advance().text;
            auto function = make<FunctionExpr>(position);
            function->function = parseFunctionRest(position, std::move(name));
            return function;
        }
        default:
            expected("an expression");
            return make<UndefinedExpr>(position);
        }
    }

    ExprPtr parseArrayLiteral() {
        auto array = make<ArrayExpr>(advance().position);
        while (!check(TokenKind::RightBracket) && !check(TokenKind::EndOfInput) && !m_panic) {
            // A comma where an element is due stands for an undefined one: "[1,,2]" has three
            // elements. A trailing comma adds none, so "[1,]" has one.
            if (check(TokenKind::Comma)) {
                array->elements.push_back(make<UndefinedExpr>(advance().position));
                continue;
            }
            array->elements.push_back(parseAssignment(true));
            if (!match(TokenKind::Comma)) break;
        }
        expect(TokenKind::RightBracket, "']' or ',' in the array");
        return array;
    }

    ExprPtr parseObjectLiteral() {
        auto object = make<ObjectExpr>(advance().position);
        while (!check(TokenKind::RightBrace) && !check(TokenKind::EndOfInput) && !m_panic) {
            std::string key;
            // Keys may be names, keywords, strings or numbers. Properties are kept in source order
            // and repeated keys are not merged.
            if (isNameToken() || check(TokenKind::String)) {
                key = advance().text;
            } else if (check(TokenKind::Number)) {
                key = numberToName(advance().number);
            } else {
                expected("a property name");
                break;
            }
            expect(TokenKind::Colon, "':' after the property name");
            object->properties.emplace_back(std::move(key), parseAssignment(true));
            if (!match(TokenKind::Comma)) break;
        }
        expect(TokenKind::RightBrace, "'}' or ',' in the object");
        return object;
    }

    std::vector<Token> m_tokens;
    // Index of the current token. It stays within the list, which needs at least one entry.
    std::size_t m_index = 0;
    Diagnostics& m_diagnostics;
    const IncludeLoader& m_loadInclude;
    IncludeBudget& m_includeBudget;
    int m_includeDepth;
    // Levels open at the moment: those inherited from the including parser plus the guards and
    // chain links alive in this one.
    int m_nesting;
    // Set from the first error until the parser has recovered. Loops over lists also test it to
    // stop early.
    bool m_panic = false;
};

} // namespace

// The budget lives for this one call, so each program starts with fresh limits. The tree may be
// incomplete after errors, and the diagnostics are the only sign of that.
Program parseProgram(const LoadedSource& source, Diagnostics& diagnostics,
                     const IncludeLoader& loadInclude) {
    Program program;
    IncludeBudget includeBudget;
    program.body = Parser(source, diagnostics, loadInclude, includeBudget, 0, 0).parseAll();
    return program;
}

} // namespace ascompiler
