/*
 * Defines the vocabulary of tokens that pass from the lexer to the parser. Two macro lists pair an
 * enumerator name with its source text, and the enum is generated by expanding both after a few
 * hand-written kinds, so a word or symbol is added in one place. A Token then carries one such
 * kind with its position, its text or numeric value, and a flag for a preceding line break. The
 * kind has to be looked at first, since it decides how the other fields are to be read. The lists
 * stay defined for including code, which can expand them again with a different X.
 */
#pragma once
// The tokens of ActionScript 1 and 2. Keywords are their own kinds so the parser never compares
// identifier text; `get`, `set` and the AS2 modifiers are ordinary identifiers that the parser
// recognises by place.

#include "compiler/source_position.h"

#include <string>

namespace ascompiler {

// Each entry calls the macro passed in as X with a name and its spelling, so one list can yield
// enumerators in one expansion and strings in another. The names are capitalised because break,
// case, delete and many others are reserved words in C++ and could not be enumerators. The
// backslashes join the entries into a single logical line before comments are stripped, so a //
// comment after an entry would swallow all the entries below it, and an entry without its
// backslash would cut the list short. Words listed here, undefined and null among them, have kinds
// of their own and are distinct from Identifier.
#define ASCOMPILER_KEYWORDS(X)                                                                     \
    X(Break, "break")                                                                              \
    X(Case, "case")                                                                                \
    X(Catch, "catch")                                                                              \
    X(Class, "class")                                                                              \
    X(Continue, "continue")                                                                        \
    X(Default, "default")                                                                          \
    X(Delete, "delete")                                                                            \
    X(Do, "do")                                                                                    \
    X(Else, "else")                                                                                \
    X(Extends, "extends")                                                                          \
    X(False, "false")                                                                              \
    X(Finally, "finally")                                                                          \
    X(For, "for")                                                                                  \
    X(Function, "function")                                                                        \
    X(If, "if")                                                                                    \
    X(Implements, "implements")                                                                    \
    X(Import, "import")                                                                            \
    X(In, "in")                                                                                    \
    X(Instanceof, "instanceof")                                                                    \
    X(Interface, "interface")                                                                      \
    X(New, "new")                                                                                  \
    X(Null, "null")                                                                                \
    X(Return, "return")                                                                            \
    X(Super, "super")                                                                              \
    X(Switch, "switch")                                                                            \
    X(This, "this")                                                                                \
    X(Throw, "throw")                                                                              \
    X(True, "true")                                                                                \
    X(Try, "try")                                                                                  \
    X(Typeof, "typeof")                                                                            \
    X(Undefined, "undefined")                                                                      \
    X(Var, "var")                                                                                  \
    X(Void, "void")                                                                                \
    X(While, "while")                                                                              \
    X(With, "with")

// Punctuators, longest first within each family is the lexer's business, not this list's.
#define ASCOMPILER_PUNCTUATORS(X)                                                                  \
    X(LeftBrace, "{")                                                                              \
    X(RightBrace, "}")                                                                             \
    X(LeftParen, "(")                                                                              \
    X(RightParen, ")")                                                                             \
    X(LeftBracket, "[")                                                                            \
    X(RightBracket, "]")                                                                           \
    X(Dot, ".")                                                                                    \
    X(Semicolon, ";")                                                                              \
    X(Comma, ",")                                                                                  \
    X(Question, "?")                                                                               \
    X(Colon, ":")                                                                                  \
    X(Less, "<")                                                                                   \
    X(Greater, ">")                                                                                \
    X(LessEqual, "<=")                                                                             \
    X(GreaterEqual, ">=")                                                                          \
    X(Equal, "==")                                                                                 \
    X(NotEqual, "!=")                                                                              \
    X(StrictEqual, "===")                                                                          \
    X(StrictNotEqual, "!==")                                                                       \
    X(Plus, "+")                                                                                   \
    X(Minus, "-")                                                                                  \
    X(Star, "*")                                                                                   \
    X(Slash, "/")                                                                                  \
    X(Percent, "%")                                                                                \
    X(PlusPlus, "++")                                                                              \
    X(MinusMinus, "--")                                                                            \
    X(ShiftLeft, "<<")                                                                             \
    X(ShiftRight, ">>")                                                                            \
    X(UnsignedShiftRight, ">>>")                                                                   \
    X(Ampersand, "&")                                                                              \
    X(Pipe, "|")                                                                                   \
    X(Caret, "^")                                                                                  \
    X(Bang, "!")                                                                                   \
    X(Tilde, "~")                                                                                  \
    X(AndAnd, "&&")                                                                                \
    X(OrOr, "||")                                                                                  \
    X(Assign, "=")                                                                                 \
    X(PlusAssign, "+=")                                                                            \
    X(MinusAssign, "-=")                                                                           \
    X(StarAssign, "*=")                                                                            \
    X(SlashAssign, "/=")                                                                           \
    X(PercentAssign, "%=")                                                                         \
    X(ShiftLeftAssign, "<<=")                                                                      \
    X(ShiftRightAssign, ">>=")                                                                     \
    X(UnsignedShiftRightAssign, ">>>=")                                                            \
    X(AmpersandAssign, "&=")                                                                       \
    X(PipeAssign, "|=")                                                                            \
    X(CaretAssign, "^=")

// The hand-written kinds come first and the generated ones follow in list order, so the numbers
// depend on the lists. EndOfInput is 0 and Invalid is 5; the first keyword, Break, is therefore 6,
// the 35 keywords run up to With at 40, and LeftBrace starts the punctuators at 41. Inserting a
// keyword shifts every punctuator, so compare kinds by name and do not store their numbers.
enum class TokenKind {
    // Being first gives it the value 0, so a value-initialised TokenKind{} agrees with the default
    // kind of a Token.
    EndOfInput,
    // A name outside the keyword list. The parser has to read the token's text to tell get or set
    // from any other name.
    Identifier,
    Number,
    String,
    // The directive and its file name travel as one token, so no String token has to be expected
    // after it.
    Include, // `#include "file"`; the text is the file name
    // A kind of its own lets a bad character take a place in the token sequence; reporting it
    // again on meeting this kind would give the user the same error twice.
    Invalid, // a character that starts no token; already reported by the lexer
// Only the name is used here and the spelling is dropped: X(If, "if") becomes "If,". The comma is
// part of the helper, which is why the list entries have none between them.
#define ASCOMPILER_TOKEN_KIND(name, text) name,
    // No comma stands between the two lists because the first expansion already ends in one;
    // adding another would not compile. The comma left after the last punctuator is allowed in an
    // enum.
    ASCOMPILER_KEYWORDS(ASCOMPILER_TOKEN_KIND) ASCOMPILER_PUNCTUATORS(ASCOMPILER_TOKEN_KIND)
#undef ASCOMPILER_TOKEN_KIND
};

// How the kind reads in a message: the punctuator or keyword itself, or "identifier" and friends.
const char* describe(TokenKind kind);

// The token owns its text as a std::string, so it stays valid after the source buffer is gone, at
// the price of a string copy whenever a token is copied.
struct Token {
    // A default-constructed token reads as the end of input, not as some arbitrary kind.
    TokenKind kind = TokenKind::EndOfInput;
    SourcePosition position;
    // Empty text does not mean a missing token: the literal "" is a String with no contents. Text
    // alone does not identify a token either, since the string "if" and the keyword if can both
    // carry the same two letters and differ only in kind.
    std::string text;           // identifier name, decoded string contents, or the source spelling
    // Stays 0 unless set, so a zero here cannot tell the literal 0 from a token that has no
    // number; check the kind. As a double it holds whole numbers exactly only up to 2^53, so
    // 9007199254740993 becomes 9007199254740992.
    double number = 0;          // value of a Number token
    // The flag sits on the token after the break, not on the one before it. With "a = 1" on one
    // line and "b = 2" on the next, it is b that carries true, so the parser can end the first
    // statement by looking at the token it has reached.
    bool newlineBefore = false; // a line break precedes it: ends a statement without ";"
};

} // namespace ascompiler
