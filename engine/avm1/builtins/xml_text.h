#pragma once
// XML text as the script classes read and write it: a parser that reports what it finds, one
// piece at a time and without recursion (so no nesting depth can exhaust the native stack), and
// the escaping that toString applies. Status codes are the ones XML.status reports.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace avm1::xml {

enum Status : int {
    kOk = 0,
    kCdataNotTerminated = -2,
    kDeclarationNotTerminated = -3,
    kDoctypeNotTerminated = -4,
    kCommentNotTerminated = -5,
    kMalformedElement = -6,
    kOutOfMemory = -7,
    kAttributeNotTerminated = -8,
    kStartTagWithoutEnd = -9,
    kEndTagWithoutStart = -10,
};

using Attributes = std::vector<std::pair<std::string, std::string>>;

// What the parser found, in document order. Element and attribute names come as written; texts
// and attribute values with their entities decoded (a CDATA section's text as it stands).
class XmlSink {
public:
    virtual ~XmlSink() = default;
    virtual void startElement(std::string_view name, Attributes attributes) = 0;
    virtual void endElement() = 0;
    virtual void text(std::string value) = 0;
    // "<?xml ... ?>" and "<!DOCTYPE ...>", whole.
    virtual void declaration(std::string_view text) = 0;
    virtual void doctype(std::string_view text) = 0;
    // Asked every so often; false stops the parse (the script's time or memory ran out).
    virtual bool keepGoing() { return true; }
};

// Parses `text`, calling `sink` for each piece; stops at the first error, whose status it
// returns, leaving what was reported so far. Comments are dropped; with `ignoreWhite`, so are
// texts that are nothing but white space. An end of text with elements still open reports an end
// for each of them and returns kStartTagWithoutEnd.
Status parseXml(std::string_view text, bool ignoreWhite, XmlSink& sink);

// Text and attribute values as toString writes them: & < > " ' as entities.
std::string escapeXml(std::string_view text);

} // namespace avm1::xml
