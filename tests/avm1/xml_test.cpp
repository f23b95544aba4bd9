// XMLNode, XML and LoadVars without a display: parsing (trees, status codes), the node
// operations, toString and the escaping it applies, and the depth a document may reach.
#include "script_runner.h"

#include <gtest/gtest.h>

namespace avm1::test {
namespace {

struct ParseCase {
    const char* text;
    bool ignoreWhite;
    const char* expected; // "status|toString"
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.text;
}

class XmlParse : public testing::TestWithParam<ParseCase> {};

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

TEST_P(XmlParse, StatusAndMarkup) {
    const ParseCase c = GetParam();
    const std::string source = std::string("var x = new XML(); x.ignoreWhite = ") +
                               (c.ignoreWhite ? "true" : "false") + "; x.parseXML(" +
                               quoted(c.text) + "); trace(x.status); trace(x.toString());";
    EXPECT_EQ(joinedTraceOf(source), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlParse,
    testing::Values(
        // Well formed: elements, attributes in order, empty elements written with " />".
        ParseCase{"<a x='1' y=\"2\"><b/>text</a>", false, "0|<a x=\"1\" y=\"2\"><b />text</a>"},
        // Entities decode on reading and the five special characters encode on writing.
        ParseCase{"<a t='&lt;&amp;&quot;'>&gt;&apos;&#65;&#x42;&bogus;</a>", false,
                  "0|<a t=\"&lt;&amp;&quot;\">&gt;&apos;AB&amp;bogus;</a>"},
        // CDATA is text; comments go; the declaration and DOCTYPE are kept apart and written
        // ahead of the content.
        ParseCase{"<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a><![CDATA[<x>]]>"
                  "<!-- gone --></a>",
                  false, "0|<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a>&lt;x&gt;</a>"},
        // White space between elements stays unless ignoreWhite drops it; text with other
        // characters keeps its spaces either way.
        ParseCase{"<a>\n <b> x </b>\n</a>", false, "0|<a>\n <b> x </b>\n</a>"},
        ParseCase{"<a>\n <b> x </b>\n</a>", true, "0|<a><b> x </b></a>"},
        // Several top-level nodes and text around them.
        ParseCase{"t<a/><b/>", false, "0|t<a /><b />"},
        // Errors: the status, and what was read up to the error stays.
        ParseCase{"<a><![CDATA[x</a>", false, "-2|<a />"},
        ParseCase{"<?xml version='1.0'", false, "-3|"},
        ParseCase{"<!DOCTYPE a [ <!ELEMENT a ANY>", false, "-4|"},
        ParseCase{"<a><!-- x </a>", false, "-5|<a />"},
        ParseCase{"<a><=b/></a>", false, "-6|<a />"},
        ParseCase{"<a x=1/>", false, "-6|"},
        ParseCase{"<a x='1/>", false, "-8|"},
        ParseCase{"<a><b>text", false, "-9|<a><b>text</b></a>"},
        ParseCase{"<a></b>", false, "-10|<a />"},
        ParseCase{"</a>", false, "-10|"}),
    [](const testing::TestParamInfo<ParseCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST(Xml, TreeNavigationAndProperties) {
    EXPECT_EQ(joinedTraceOf(R"(
        var x = new XML("<r><a k='v'>one</a><b/>two</r>");
        var r = x.firstChild;
        trace(x.nodeType + " " + x.nodeName + " " + r.nodeName + " " + r.nodeValue);
        trace(r.childNodes.length + " " + r.firstChild.nodeName + " " + r.lastChild.nodeValue);
        var a = r.firstChild;
        trace(a.attributes.k + " " + a.firstChild.nodeType + " " + a.firstChild.nodeValue);
        trace(a.nextSibling.nodeName + " " + a.previousSibling + " " + a.parentNode.nodeName);
        trace(r.lastChild.nextSibling + " " + x.parentNode + " " + (r.parentNode == x));
        trace(r.hasChildNodes() + " " + r.firstChild.nextSibling.hasChildNodes());
        trace(x instanceof XMLNode);
    )"),
              "1 null r null|3 a two|v 3 one|b null r|null null true|true false|true");
}

TEST(Xml, ChangingTheTree) {
    EXPECT_EQ(joinedTraceOf(R"(
        var x = new XML("<r><a/><b/></r>");
        var r = x.firstChild;
        var kids = r.childNodes;
        var c = x.createElement("c");
        c.attributes.n = "1 & 2";
        c.appendChild(x.createTextNode("<hi>"));
        r.insertBefore(c, r.firstChild.nextSibling);
        trace(r + " " + kids.length);
        r.appendChild(r.firstChild);
        trace(r);
        c.removeNode();
        trace(r + " " + c.parentNode);
        r.firstChild.appendChild(r);
        trace(x);
        var copy = r.cloneNode(true);
        copy.firstChild.nodeName = "z";
        trace(copy + " " + r + " " + copy.parentNode);
        trace(r.cloneNode(false));
        var n = new XMLNode(3, "t");
        trace(n.nodeType + " " + n);
    )"),
              "<r><a /><c n=\"1 &amp; 2\">&lt;hi&gt;</c><b /></r> 3|"
              "<r><c n=\"1 &amp; 2\">&lt;hi&gt;</c><b /><a /></r>|"
              "<r><b /><a /></r> null|"
              "<r><b /><a /></r>|"
              "<r><z /><a /></r> <r><b /><a /></r> null|"
              "<r />|3 t");
}

// A document nested far deeper than the native stack could follow by recursion parses, prints,
// clones and is collected.
TEST(Xml, DeepDocumentsNeedNoNativeStack) {
    EXPECT_EQ(joinedTraceOf(R"(
        var depth = 100000;
        var open = [], close = [];
        for (var i = 0; i < depth; i++) { open.push("<a>"); close.push("</a>"); }
        var x = new XML(open.join("") + close.join(""));
        var text = x.toString();
        var copy = x.firstChild.cloneNode(true);
        var n = copy, levels = 0;
        while (n != null) { levels++; n = n.firstChild; }
        trace(x.status + " " + text.length + " " + levels);
    )"),
              "0 699998 100000");
}

TEST(Xml, WithoutADisplayNothingLoads) {
    EXPECT_EQ(joinedTraceOf(R"(
        var x = new XML();
        trace(x.load("data.xml") + " " + x.loaded + " " + x.getBytesTotal());
        var v = new LoadVars();
        trace(v.load("data.txt") + " " + v.send("x") + " " + x.sendAndLoad("y", x));
    )"),
              "false false undefined|false false false");
}

TEST(LoadVars, DecodeAndToString) {
    EXPECT_EQ(joinedTraceOf(R"(
        var v = new LoadVars();
        v.decode("a=1&b=two+words&c=%26%3D&=skip&noequals");
        trace(v.a + "|" + v.b + "|" + v.c + "|" + v.noequals);
        var w = new LoadVars();
        w.name = "x y";
        w.n = 5;
        trace(w.toString());
    )"),
              "1|two words|&=|undefined|name=x%20y&n=5");
}

} // namespace
} // namespace avm1::test
