/*
 * Turns source text into a list of tokens for the parser, in a single forward pass over the bytes.
 * A loop alternates between skipping blanks and comments and reading one token, chosen by its
 * first character. Words go through the keyword table, operators through the ordered punctuator
 * table, and strings are decoded to UTF-8 while they are read. The position, line and column move
 * together through one stepping method, so each token and error can name its place. Errors go to
 * the shared diagnostics and lexing carries on, and the list closes with one end token.
 */
#include "compiler/lexer.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace ascompiler {

// The two macro lists expand into one case per entry, and the quotes are joined to the text at
// compile time, so the texts must be string literals. The returned pointers refer to static
// storage and need no freeing.
const char* describe(TokenKind kind) {
    switch (kind) {
    case TokenKind::EndOfInput:
        return "end of input";
    case TokenKind::Identifier:
        return "identifier";
    case TokenKind::Number:
        return "number";
    case TokenKind::String:
        return "string";
    case TokenKind::Include:
        return "#include";
    case TokenKind::Invalid:
        return "character";
#define ASCOMPILER_TOKEN_TEXT(name, text)                                                          \
    case TokenKind::name:                                                                          \
        return "'" text "'";
        ASCOMPILER_KEYWORDS(ASCOMPILER_TOKEN_TEXT)
        ASCOMPILER_PUNCTUATORS(ASCOMPILER_TOKEN_TEXT)
#undef ASCOMPILER_TOKEN_TEXT
    }
    return "token";
}

namespace {

// The table is built on the first call and shared afterwards. Its keys are views of string
// literals, so they stay valid for the whole run.
const std::unordered_map<std::string_view, TokenKind>& keywords() {
    static const std::unordered_map<std::string_view, TokenKind> table = {
#define ASCOMPILER_KEYWORD_ENTRY(name, text) {text, TokenKind::name},
        ASCOMPILER_KEYWORDS(ASCOMPILER_KEYWORD_ENTRY)
#undef ASCOMPILER_KEYWORD_ENTRY
    };
    return table;
}

// An entry with empty text would match at every position and consume nothing, which would stall
// the lexer. The declared size of the array below must therefore equal the number of entries,
// because surplus slots are filled with empty ones.
struct Punctuator {
    std::string_view text;
    TokenKind kind;
};

// Longest spellings first, so the first match is the right one.
const std::array<Punctuator, 48> punctuators = {{
    {">>>=", TokenKind::UnsignedShiftRightAssign},
    {"===", TokenKind::StrictEqual},
    {"!==", TokenKind::StrictNotEqual},
    {">>>", TokenKind::UnsignedShiftRight},
    {"<<=", TokenKind::ShiftLeftAssign},
    {">>=", TokenKind::ShiftRightAssign},
    {"<=", TokenKind::LessEqual},
    {">=", TokenKind::GreaterEqual},
    {"==", TokenKind::Equal},
    {"!=", TokenKind::NotEqual},
    {"++", TokenKind::PlusPlus},
    {"--", TokenKind::MinusMinus},
    {"<<", TokenKind::ShiftLeft},
    {">>", TokenKind::ShiftRight},
    {"&&", TokenKind::AndAnd},
    {"||", TokenKind::OrOr},
    {"+=", TokenKind::PlusAssign},
    {"-=", TokenKind::MinusAssign},
    {"*=", TokenKind::StarAssign},
    {"/=", TokenKind::SlashAssign},
    {"%=", TokenKind::PercentAssign},
    {"&=", TokenKind::AmpersandAssign},
    {"|=", TokenKind::PipeAssign},
    {"^=", TokenKind::CaretAssign},
    {"{", TokenKind::LeftBrace},
    {"}", TokenKind::RightBrace},
    {"(", TokenKind::LeftParen},
    {")", TokenKind::RightParen},
    {"[", TokenKind::LeftBracket},
    {"]", TokenKind::RightBracket},
    {".", TokenKind::Dot},
    {";", TokenKind::Semicolon},
    {",", TokenKind::Comma},
    {"?", TokenKind::Question},
    {":", TokenKind::Colon},
    {"<", TokenKind::Less},
    {">", TokenKind::Greater},
    {"+", TokenKind::Plus},
    {"-", TokenKind::Minus},
    {"*", TokenKind::Star},
    {"/", TokenKind::Slash},
    {"%", TokenKind::Percent},
    {"&", TokenKind::Ampersand},
    {"|", TokenKind::Pipe},
    {"^", TokenKind::Caret},
    {"!", TokenKind::Bang},
    {"~", TokenKind::Tilde},
    {"=", TokenKind::Assign},
}};

// The cast matters where char is signed: bytes from 0x80 up would be negative there and fail the
// comparison.
bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80; // UTF-8 letters pass through whole
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for a character that is no hex digit, including the '\0' that peek() gives at the
// end, so loops can stop on a negative result.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Handles code points up to 0xFFFF, which covers the largest value a four-digit escape can give.
// For example 0xE9 takes the middle branch and becomes the bytes C3 A9: 0xC0 | 3, then 0x80 |
// 0x29.
void appendUtf8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Holds the state of one pass over one source. The position is not reset, so an object serves for
// a single run().
class Lexer {
public:
    Lexer(std::string_view source, std::shared_ptr<const std::string> file,
          Diagnostics& diagnostics)
        : m_source(source)
        , m_file(std::move(file))
        , m_diagnostics(diagnostics) {}

    // Each round skips blanks first, so the position taken afterwards is that of the token itself.
    // A token that lexToken() rejects is dropped, and the loop goes on from wherever the lexer
    // stopped.
    std::vector<Token> run() {
        std::vector<Token> tokens;
        for (;;) {
            bool newline = skipSpaceAndComments();
            Token token;
            token.position = here();
            // The first token counts as starting a line even when nothing precedes it, since the
            // parser uses this flag to decide where statements may end.
            token.newlineBefore = newline || tokens.empty();
            if (atEnd()) {
                // The kind is not set here, so the end token keeps the kind of a default-built
                // Token. The parser's loops stop on EndOfInput and its index rests on this last
                // entry, so both depend on it.
                tokens.push_back(std::move(token));
                return tokens;
            }
            if (lexToken(token)) tokens.push_back(std::move(token));
        }
    }

private:
    bool atEnd() const { return m_pos >= m_source.size(); }
    // Reading past the end yields '\0', which is neither digit, identifier character nor blank.
    // Loops that test for such a class therefore stop by themselves at the end of the source.
    char peek(std::size_t ahead = 0) const {
        return m_pos + ahead < m_source.size() ? m_source[m_pos + ahead] : '\0';
    }

    SourcePosition here() const { return {m_file, m_line, m_column}; }

    // A line ends at LF, at CR, and once at CR LF: files from every kind of editor count lines
    // the same way.
    bool atLineBreak() const { return peek() == '\n' || peek() == '\r'; }

    void advance() {
        const char c = m_source[m_pos];
        if (c == '\n' || (c == '\r' && peek(1) != '\n')) {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
        ++m_pos;
    }

    // Returns whether a line break was crossed.
    bool skipSpaceAndComments() {
        bool newline = false;
        while (!atEnd()) {
            char c = peek();
            if (c == '\n' || c == '\r') {
                newline = true;
                advance();
            } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                advance();
            } else if (c == '/' && peek(1) == '/') {
                while (!atEnd() && !atLineBreak())
                    advance();
            } else if (c == '/' && peek(1) == '*') {
                SourcePosition start = here();
                advance();
                advance();
                while (!atEnd() && !(peek() == '*' && peek(1) == '/')) {
                    // A line break inside a block comment counts like one outside it, so a
                    // statement may end there without a semicolon.
                    if (atLineBreak()) newline = true;
                    advance();
                }
                if (atEnd()) {
                    m_diagnostics.error(start, "expected '*/' to close this comment");
                } else {
                    advance();
                    advance();
                }
            } else if (static_cast<unsigned char>(c) == 0xEF &&
                       static_cast<unsigned char>(peek(1)) == 0xBB &&
                       static_cast<unsigned char>(peek(2)) == 0xBF) {
                advance(); // a UTF-8 byte-order mark, as editors write it
                advance();
                advance();
            } else {
                break;
            }
        }
        return newline;
    }

    // Reads one token starting at a character that is neither blank nor the start of a comment.
    // Returns false when no token should be added to the list, which happens for a malformed
    // directive.
    bool lexToken(Token& token) {
        char c = peek();
        if (isIdentifierStart(c)) {
            lexIdentifier(token);
            return true;
        }
        // Tested before the punctuators, so ".5" becomes a number while the dot in "a.b" stays a
        // punctuator.
        if (isDigit(c) || (c == '.' && isDigit(peek(1)))) return lexNumber(token);
        if (c == '"' || c == '\'') return lexString(token);
        if (c == '#') return lexDirective(token);
        for (const Punctuator& punctuator : punctuators) {
            // Near the end substr() returns a shorter piece, which then fails to match a longer
            // spelling, so no separate length check is needed.
            if (m_source.substr(m_pos, punctuator.text.size()) == punctuator.text) {
                token.kind = punctuator.kind;
                token.text = std::string(punctuator.text);
                for (std::size_t i = 0; i < punctuator.text.size(); ++i)
                    advance();
                return true;
            }
        }
        // Bytes from 0x80 up were already taken as identifier characters, so the character quoted
        // here is a single ASCII one and no UTF-8 sequence is split. The Invalid token tells the
        // parser that the error has been reported.
        m_diagnostics.error(here(),
                            "expected code but found the character '" + std::string(1, c) + "'");
        token.kind = TokenKind::Invalid;
        token.text = std::string(1, c);
        advance();
        return true;
    }

    // Takes the longest run of characters before looking for a keyword, so "format" is one
    // identifier and not "for" followed by "mat".
    void lexIdentifier(Token& token) {
        std::size_t start = m_pos;
        while (!atEnd() && (isIdentifierStart(peek()) || isDigit(peek())))
            advance();
        token.text = std::string(m_source.substr(start, m_pos - start));
        auto keyword = keywords().find(token.text);
        token.kind = keyword == keywords().end() ? TokenKind::Identifier : keyword->second;
    }

    bool lexNumber(Token& token) {
        token.kind = TokenKind::Number;
        std::size_t start = m_pos;
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            advance();
            advance();
            double value = 0;
            bool any = false;
            while (hexValue(peek()) >= 0) {
                // Accumulates in a double, so long literals lose precision instead of wrapping.
                // 0xFF gives 15, then 15 * 16 + 15 = 255.
                value = value * 16 + hexValue(peek());
                any = true;
                advance();
            }
            if (!any) m_diagnostics.error(token.position, "expected hexadecimal digits after '0x'");
            token.number = value;
        } else {
            while (isDigit(peek()))
                advance();
            if (peek() == '.') {
                advance();
                while (isDigit(peek()))
                    advance();
            }
            if (peek() == 'e' || peek() == 'E') {
                advance();
                if (peek() == '+' || peek() == '-') advance();
                if (!isDigit(peek())) m_diagnostics.error(here(), "expected exponent digits");
                while (isDigit(peek()))
                    advance();
            }
            // strtod() needs a terminated string, which a view does not provide, hence the copy. A
            // leading zero has no special meaning here: "010" reads as ten.
            std::string spelling(m_source.substr(start, m_pos - start));
            token.number = std::strtod(spelling.c_str(), nullptr);
        }
        token.text = std::string(m_source.substr(start, m_pos - start));
        // In "3px" the letters are reported once and skipped, leaving a number with the text "3".
        // Without the skip they would become an identifier and cause a second error in the parser.
        if (isIdentifierStart(peek())) {
            m_diagnostics.error(here(), "expected an operator or ';' after the number");
            while (!atEnd() && (isIdentifierStart(peek()) || isDigit(peek())))
                advance();
        }
        return true;
    }

    // Leaves the decoded value in the token's text, without the quotes. An unterminated string is
    // reported at its opening quote and still yields a token holding what was read so far.
    bool lexString(Token& token) {
        token.kind = TokenKind::String;
        char quote = peek();
        advance();
        std::string value;
        for (;;) {
            // The line break is left in place, so the next token is still marked as starting a new
            // line.
            if (atEnd() || atLineBreak()) {
                m_diagnostics.error(token.position,
                                    std::string("expected ") + quote + " to close this string");
                break;
            }
            char c = peek();
            advance();
            if (c == quote) break;
            if (c != '\\') {
                value += c;
                continue;
            }
            lexEscape(value);
        }
        token.text = std::move(value);
        return true;
    }

    // Called with the backslash already consumed. At the end of the source it adds nothing, and
    // the loop in lexString() then reports the missing quote.
    void lexEscape(std::string& value) {
        if (atEnd()) return;
        char c = peek();
        SourcePosition at = here();
        advance();
        switch (c) {
        case 'n':
            value += '\n';
            return;
        case 'r':
            value += '\r';
            return;
        case 't':
            value += '\t';
            return;
        case 'b':
            value += '\b';
            return;
        case 'f':
            value += '\f';
            return;
        case 'v':
            value += '\v';
            return;
        case '\r':
            // CR LF is one line break, so the LF goes too; otherwise lexString() would see it and
            // report the string as unterminated.
            if (peek() == '\n') advance();
            return; // a backslash before a line break continues the string
        case '\n':
            return;
        case 'x':
        case 'u': {
            int digits = c == 'x' ? 2 : 4;
            unsigned codePoint = 0;
            for (int i = 0; i < digits; ++i) {
                int digit = hexValue(peek());
                if (digit < 0) {
                    m_diagnostics.error(at, std::string("expected ") + std::to_string(digits) +
                                                " hexadecimal digits after '\\" + c + "'");
                    // Digits read before the bad character are dropped, and the bad character
                    // itself is not consumed: "\x4g" reports an error and continues with "g".
                    return;
                }
                codePoint = codePoint * 16 + static_cast<unsigned>(digit);
                advance();
            }
            if (codePoint == 0) codePoint = 0xFFFD; // strings in the file end at a zero byte
            appendUtf8(value, codePoint);
            return;
        }
        default:
            if (c >= '0' && c <= '7') {
                unsigned code = static_cast<unsigned>(c - '0');
                // Up to three octal digits in all: "\101" gives 1, 8, then 65, which is "A". The
                // digits 8 and 9 do not get here and stand for themselves.
                for (int i = 0; i < 2 && peek() >= '0' && peek() <= '7'; ++i) {
                    code = code * 8 + static_cast<unsigned>(peek() - '0');
                    advance();
                }
                appendUtf8(value, code == 0 ? 0xFFFD : code);
                return;
            }
            value += c; // \" \' \\ and any other character stand for themselves
        }
    }

    // On success the token keeps the position of the '#' and carries the decoded file name as its
    // text. The name is read into a separate token so that an unterminated one is reported at its
    // own quote.
    bool lexDirective(Token& token) {
        advance();
        std::size_t start = m_pos;
        while (!atEnd() && isIdentifierStart(peek()))
            advance();
        std::string_view word = m_source.substr(start, m_pos - start);
        if (word != "include") {
            m_diagnostics.error(token.position, "expected '#include'");
            while (!atEnd() && !atLineBreak())
                advance();
            return false;
        }
        while (peek() == ' ' || peek() == '\t')
            advance();
        if (peek() != '"' && peek() != '\'') {
            m_diagnostics.error(here(), "expected a quoted file name after '#include'");
            return false;
        }
        Token name;
        name.position = here();
        lexString(name);
        token.kind = TokenKind::Include;
        token.text = std::move(name.text);
        return true;
    }

    std::string_view m_source;
    std::shared_ptr<const std::string> m_file;
    Diagnostics& m_diagnostics;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_column = 1;
};

} // namespace

// Tokens receive their own copies of the text, so the source needs to stay alive only for the
// duration of this call.
std::vector<Token> tokenize(std::string_view source, std::shared_ptr<const std::string> fileName,
                            Diagnostics& diagnostics) {
    return Lexer(source, std::move(fileName), diagnostics).run();
}

} // namespace ascompiler
