// XMLNode and XML: a tree of element and text nodes held natively (parent, children, name,
// value, attributes object), seen by scripts through accessors on XMLNode.prototype. XML is the
// document: a node without a name whose children are the parsed content, with the declaration,
// the DOCTYPE and the parse status beside them. Every walk over a tree (toString, cloneNode,
// the ancestor check of appendChild) is a loop with its own stack, so no depth of nesting can
// exhaust the native stack.
#include "engine/avm1/builtins/builtins.h"
#include "engine/avm1/builtins/data_load.h"
#include "engine/avm1/builtins/xml_text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace avm1::builtins {

namespace {

// Gives scripts the XMLNode and XML classes over a native tree whose nodes are made by newNode and
// copyOf. Natives find their node by casting the this value, and the getters answer undefined if
// it is not one. Edits by scripts go through detach and adopt, which keep parent links, child
// lists and the childNodes array in step. Parsing runs from constructXml or parseXML to parseInto,
// where a TreeBuilder receives the parser's events and hangs nodes under the document;
// nodeToString turns a tree back into markup through markupOf.
enum NodeType { kElement = 1, kText = 3 };

// Parent and child links must agree: a node stands once in its parent's children, and a node
// without a parent stands in nobody's. detach and insertBefore rely on this when they search the
// list.
class XmlNode final : public Object {
public:
    XmlNode(Object* proto, int type)
        : Object(proto)
        , type(type) {}

    int type;
    StringCell* name = nullptr;  // elements; null for the document and text nodes
    StringCell* value = nullptr; // text nodes; null for elements
    // newNode makes this for elements only; a script may later put an object of its own here
    // through setAttributes.
    Object* attributes = nullptr;
    XmlNode* parent = nullptr;
    std::vector<XmlNode*> children;
    ArrayObject* childArray = nullptr; // childNodes, refreshed when read after a change
    bool childArrayStale = true;

    // Each pointer to a heap object held here has to be marked. Marking the parent as well as the
    // children means that a script holding one node keeps the whole tree alive.
    void trace(Tracer& tracer) override {
        Object::trace(tracer);
        tracer.mark(name);
        tracer.mark(value);
        tracer.mark(attributes);
        tracer.mark(parent);
        tracer.mark(childArray);
        for (XmlNode* child : children)
            tracer.mark(child);
    }
    std::size_t footprint() const override {
        // Counts the vector's capacity, not its size, since that is the memory held.
        return sizeof(*this) + tableFootprint() + children.capacity() * sizeof(XmlNode*);
    }

    // Takes the node off its parent's children.
    void detach(Machine& vm) {
        if (!parent) return;
        auto& siblings = parent->children;
        // erase needs a valid position, so this depends on the node really being in its parent's
        // list.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        // Must come before parent is cleared, as it is reached through that pointer.
        parent->childrenChanged(vm);
        parent = nullptr;
    }
    // Puts `child` at `index` of the children (taking it off its former parent first).
    void adopt(Machine& vm, XmlNode* child, std::size_t index) {
        child->detach(vm);
        // Clamped after detaching, because leaving this same list shortens it. Appending a to its
        // own parent [a, b, c] asks for index 3; two children remain, so a goes to 2 and the order
        // is b, c, a.
        index = std::min(index, children.size());
        children.insert(children.begin() + std::ptrdiff_t(index), child);
        vm.heap().charge(sizeof(XmlNode*));
        child->parent = this;
        childrenChanged(vm);
    }
    // A childNodes array a script holds follows the children; one not made yet is made when
    // first read.
    void childrenChanged(Machine& vm) {
        childArrayStale = true;
        if (childArray) refreshChildArray(vm);
    }
    void refreshChildArray(Machine& vm) {
        if (!childArray) childArray = vm.newArray();
        // Fills the existing array object instead of making a new one, so a reference kept by a
        // script shows the new children.
        childArray->assign(vm, std::vector<Value>(children.begin(), children.end()));
        childArrayStale = false;
    }
    XmlNode* sibling(int step) const {
        if (!parent) return nullptr;
        const auto& siblings = parent->children;
        const auto at = std::find(siblings.begin(), siblings.end(), this) - siblings.begin();
        // The positions are signed, so the step before the first child is -1 and fails the range
        // test below. The search makes this linear in the number of siblings.
        const auto other = at + step;
        return other >= 0 && other < std::ptrdiff_t(siblings.size()) ? siblings[std::size_t(other)]
                                                                      : nullptr;
    }
};

XmlNode* nodeOf(const Value& v) {
    return dynamic_cast<XmlNode*>(v.asObject());
}
XmlNode* thisNode(const CallInfo& info) {
    return nodeOf(info.thisValue);
}

Object* nodePrototype(Machine& vm) {
    // Looked up through the global on each call, so a prototype that a script has put in place is
    // used for new nodes. The fallback is the Object prototype.
    Value ctor = vm.getMember(vm.global(), vm.intern("XMLNode"));
    Object* proto = ctor.isObject() ? vm.getMember(ctor, vm.names().prototype).asObject() : nullptr;
    return proto ? proto : vm.builtins().objectProto;
}

XmlNode* newNode(Machine& vm, Object* proto, int type, StringCell* text) {
    auto* node = vm.heap().make<XmlNode>(proto, type);
    // The same argument is a text node's value or an element's name. Only elements get an
    // attributes object, and a null name makes a document.
    if (type == kText) {
        node->value = text;
    } else {
        node->name = text;
        node->attributes = vm.newObject();
    }
    return node;
}

// null and undefined name nothing; anything else is converted to text.
StringCell* textOrNull(Machine& vm, const Value& v) {
    return v.isNullish() ? nullptr : vm.toString(v);
}

Value textValue(StringCell* text) {
    // An absent name or value reads as null, which keeps it apart from the undefined that a
    // non-node this value gives.
    return text ? Value(text) : Value::null();
}

Value nodeValueOrNull(XmlNode* node) {
    return node ? Value(node) : Value::null();
}

// --- accessors

Value getNodeType(Machine&, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    return node ? Value(node->type) : Value();
}
Value getNodeName(Machine&, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    return node ? textValue(node->name) : Value();
}
Value setNodeName(Machine& vm, const CallInfo& info) {
    // null or undefined clears the name; a nameless element writes only its children in markupOf.
    if (XmlNode* node = thisNode(info)) node->name = textOrNull(vm, info.arg(0));
    return Value();
}
Value getNodeValue(Machine&, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    return node ? textValue(node->value) : Value();
}
Value setNodeValue(Machine& vm, const CallInfo& info) {
    if (XmlNode* node = thisNode(info)) node->value = textOrNull(vm, info.arg(0));
    return Value();
}
Value getAttributes(Machine&, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    return node && node->attributes ? Value(node->attributes) : Value();
}
Value setAttributes(Machine&, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    // Anything but an object is ignored. The object is stored itself, not copied, so later changes
    // to it show up in the markup.
    if (node && info.arg(0).isObject()) node->attributes = info.arg(0).asObject();
    return Value();
}
Value getChildNodes(Machine& vm, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    if (!node) return Value();
    // TreeBuilder marks lists stale without refreshing them, so the flag has to be tested on
    // reading.
    if (node->childArrayStale || !node->childArray) node->refreshChildArray(vm);
    return Value(node->childArray);
}
Value getFirstChild(Machine&, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    if (!node) return Value();
    return nodeValueOrNull(node->children.empty() ? nullptr : node->children.front());
}
Value getLastChild(Machine&, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    if (!node) return Value();
    return nodeValueOrNull(node->children.empty() ? nullptr : node->children.back());
}
Value getParentNode(Machine&, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    return node ? nodeValueOrNull(node->parent) : Value();
}
Value getNextSibling(Machine&, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    return node ? nodeValueOrNull(node->sibling(1)) : Value();
}
Value getPreviousSibling(Machine&, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    return node ? nodeValueOrNull(node->sibling(-1)) : Value();
}

// --- methods

// True when `node` is `ancestor` or lies below it.
bool within(const XmlNode* node, const XmlNode* ancestor) {
    // Climbs from the node to its root, so the cost follows the depth and not the size of the
    // tree.
    for (; node; node = node->parent)
        if (node == ancestor) return true;
    return false;
}

Value appendChild(Machine& vm, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    XmlNode* child = nodeOf(info.arg(0));
    // A node cannot go below itself.
    if (node && child && !within(node, child)) node->adopt(vm, child, node->children.size());
    return Value();
}

Value insertBefore(Machine& vm, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    XmlNode* child = nodeOf(info.arg(0));
    XmlNode* before = nodeOf(info.arg(1));
    // Nothing happens unless before is a child of this node. Refusing a child that contains this
    // node keeps the tree free of cycles, which the loop in within needs in order to end.
    if (!node || !child || !before || before->parent != node || child == before ||
        within(node, child))
        return Value();
    // Detached before the position is looked up, because removal can shift it. Moving a before c
    // in [a, b, c] leaves [b, c] with c at 1, giving b, a, c; the old index 2 would put a last.
    child->detach(vm);
    const auto at = std::find(node->children.begin(), node->children.end(), before);
    node->adopt(vm, child, std::size_t(at - node->children.begin()));
    return Value();
}

Value removeNode(Machine& vm, const CallInfo& info) {
    if (XmlNode* node = thisNode(info)) node->detach(vm);
    return Value();
}

Value hasChildNodes(Machine&, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    return Value(node && !node->children.empty());
}

// Copies one node without its children or parent. The name and value cells are shared with the
// source, but the attributes go into a new object, so changing them on one node leaves the other
// alone.
XmlNode* copyOf(Machine& vm, XmlNode* source) {
    XmlNode* copy = vm.heap().make<XmlNode>(source->proto(), source->type);
    copy->name = source->name;
    copy->value = source->value;
    if (source->attributes) {
        copy->attributes = vm.newObject();
        // Hidden properties and accessors are left out of the copy.
        for (const Property& p : source->attributes->properties())
            if (!(p.flags & DontEnum) && !p.isAccessor())
                vm.defineOwn(copy->attributes, p.name->view(), p.value);
    }
    return copy;
}

Value cloneNode(Machine& vm, const CallInfo& info) {
    XmlNode* source = thisNode(info);
    if (!source) return Value();
    XmlNode* root = copyOf(vm, source);
    if (!vm.toBoolean(info.arg(0))) return Value(root);
    // Pairs of a source node and its copy whose children are still to be copied. Nodes are taken
    // last in, first out, yet siblings keep their order because one turn copies a node's whole
    // child list.
    std::vector<std::pair<XmlNode*, XmlNode*>> pending{{source, root}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        for (XmlNode* child : from->children) {
            // Giving up returns undefined, not the partly copied tree.
            if (!vm.work()) return Value();
            XmlNode* copy = copyOf(vm, child);
            to->adopt(vm, copy, to->children.size());
            pending.emplace_back(child, copy);
        }
    }
    return Value(root);
}

// The markup of `root` and everything below it.
std::string markupOf(Machine& vm, XmlNode* root) {
    std::string out;
    // An element with children is visited twice: once for its start tag, and once with closing set
    // for its end tag.
    struct Step {
        XmlNode* node;
        bool closing;
    };
    std::vector<Step> steps{{root, false}};
    while (!steps.empty() && !vm.unwinding()) {
        const Step step = steps.back();
        steps.pop_back();
        XmlNode* node = step.node;
        if (!vm.work()) break;
        if (step.closing) {
            out += "</" + node->name->text() + ">";
            continue;
        }
        if (node->type == kText) {
            // A text node whose value is null is written as the word "null".
            out += xml::escapeXml(node->value ? node->value->view() : std::string_view("null"));
            continue;
        }
        if (node->name) {
            out += '<';
            out += node->name->view();
            if (node->attributes)
                for (const Property& p : node->attributes->properties()) {
                    if (p.flags & DontEnum) continue;
                    // An accessor stores no plain value, so its attribute is read through
                    // getMember; other values are taken directly.
                    const Value v = p.isAccessor() ? vm.getMember(node->attributes, p.name)
                                                   : p.value;
                    out += ' ';
                    out += p.name->view();
                    out += "=\"";
                    out += xml::escapeXml(vm.toStdString(v));
                    out += '"';
                }
            // An element without children is complete here, as in "<a />", and needs no closing
            // step.
            if (node->children.empty()) {
                out += " />";
                continue;
            }
            out += '>';
            // Pushed before the children, so it is popped after them. For an element a holding
            // text x and element b, the stack gets the closing of a, then b, then x, and the
            // output is "<a>x<b /></a>".
            steps.push_back({node, true});
        }
        // Reversed, because the last step pushed is the first one taken.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            steps.push_back({*it, false});
        // Checked once per node, so the text may pass the limit by one node's markup before the
        // loop stops.
        if (!vm.admitString(out.size())) break;
    }
    return out;
}

Value nodeToString(Machine& vm, const CallInfo& info) {
    XmlNode* node = thisNode(info);
    if (!node) return Value(vm.intern("[object Object]"));
    std::string out;
    // A document writes its declaration and DOCTYPE ahead of its content.
    if (!node->parent && !node->name && node->type == kElement) {
        // Read as ordinary members of the document, so values that a script has assigned are
        // written too. The declaration comes first.
        for (const char* part : {"xmlDecl", "docTypeDecl"}) {
            const Value v = vm.getMember(Value(node), vm.intern(part));
            if (!v.isNullish()) out += vm.toStdString(v);
        }
    }
    out += markupOf(vm, node);
    // markupOf can stop early and return part of the text; while the machine is unwinding that
    // part is dropped.
    if (vm.unwinding()) return Value();
    return Value(vm.newString(std::move(out)));
}

Value constructNode(Machine& vm, const CallInfo& info) {
    // Only the number 3 makes a text node; any other type, or none, makes an element.
    const int type = numberArg(vm, info, 0, kElement) == double(kText) ? kText : kElement;
    return Value(newNode(vm, nodePrototype(vm), type, textOrNull(vm, info.arg(1))));
}

// --- XML

// Builds the parsed tree under the document.
class TreeBuilder final : public xml::XmlSink {
public:
    // The prototype is looked up once for the whole parse. The stack of open elements starts with
    // the document, so top-level nodes become its children.
    TreeBuilder(Machine& vm, XmlNode* document)
        : m_vm(vm)
        , m_proto(nodePrototype(vm))
        , m_open{document} {}

    void startElement(std::string_view name, xml::Attributes attributes) override {
        XmlNode* node = newNode(m_vm, m_proto, kElement, m_vm.intern(name));
        for (auto& [attribute, value] : attributes)
            m_vm.defineOwn(node->attributes, attribute, Value(m_vm.newString(std::move(value))));
        add(node);
        // Pushed only after add, which hangs the node under the element that was open until now.
        m_open.push_back(node);
    }
    void endElement() override {
        // The document stays at the bottom of the stack even if there are more end tags than start
        // tags, so add can always use back().
        if (m_open.size() > 1) m_open.pop_back();
    }
    void text(std::string value) override {
        add(newNode(m_vm, m_proto, kText, m_vm.newString(std::move(value))));
    }
    // Declarations are joined together if several arrive, while a later DOCTYPE replaces the
    // earlier one.
    void declaration(std::string_view text) override { m_declaration += text; }
    void doctype(std::string_view text) override { m_doctype = std::string(text); }
    bool keepGoing() override { return m_vm.work(256); }

    const std::string& declarationText() const { return m_declaration; }
    const std::string& doctypeText() const { return m_doctype; }

private:
    // Appends directly instead of calling adopt: the node is new and has no parent to leave, and
    // refreshing the childNodes array for each added node would copy the growing list every time.
    // parseInto refreshes the document's array once at the end.
    void add(XmlNode* node) {
        XmlNode* parent = m_open.back();
        parent->children.push_back(node);
        m_vm.heap().charge(sizeof(XmlNode*));
        parent->childArrayStale = true;
        node->parent = parent;
    }

    Machine& m_vm;
    Object* m_proto;
    std::vector<XmlNode*> m_open;
    std::string m_declaration, m_doctype;
};

// Replaces the document's content with the parse of `text`.
void parseInto(Machine& vm, Object* self, const Value& text) {
    XmlNode* document = nodeOf(Value(self));
    if (!document) return;
    // The text is converted before the old content is dropped, so if the conversion sets the
    // machine unwinding, the document stays as it was.
    const std::string source = vm.toStdString(text);
    if (vm.unwinding()) return;
    // Former children that a script still holds become roots of their own. The links are cut
    // directly, since detaching one by one would search the list and refresh the array for each
    // child.
    for (XmlNode* child : document->children)
        child->parent = nullptr;
    document->children.clear();
    // An ordinary member read, so a value set on the document is used ahead of the false on the
    // prototype.
    const bool ignoreWhite = vm.toBoolean(vm.getMember(Value(self), vm.intern("ignoreWhite")));
    TreeBuilder builder(vm, document);
    const xml::Status status = xml::parseXml(source, ignoreWhite, builder);
    // Done before the unwinding test, so a childNodes array held by a script matches the children
    // even when parsing was cut short.
    document->childrenChanged(vm);
    if (vm.unwinding()) return;
    auto optionalText = [&](const std::string& part) {
        // An absent part is stored as undefined, which replaces the text of an earlier parse and
        // is skipped by nodeToString.
        return part.empty() ? Value() : Value(vm.newString(part));
    };
    vm.setMember(self, vm.intern("xmlDecl"), optionalText(builder.declarationText()));
    vm.setMember(self, vm.intern("docTypeDecl"), optionalText(builder.doctypeText()));
    vm.setMember(self, vm.intern("status"), Value(int(status)));
}

Value parseXML(Machine& vm, const CallInfo& info) {
    if (Object* self = thisObject(info)) parseInto(vm, self, info.arg(0));
    return Value();
}

Value constructXml(Machine& vm, const CallInfo& info) {
    Value ctor = vm.getMember(vm.global(), vm.intern("XML"));
    Object* proto = ctor.isObject() ? vm.getMember(ctor, vm.names().prototype).asObject() : nullptr;
    // Makes a node of its own and returns it, without using the this value. The null name marks it
    // as a document.
    XmlNode* document = newNode(vm, proto ? proto : nodePrototype(vm), kElement, nullptr);
    // Set before parsing, so a document made without text has a status too.
    vm.defineOwn(document, "status", Value(0));
    if (!info.arg(0).isNullish()) parseInto(vm, document, info.arg(0));
    return Value(document);
}

Value createElement(Machine& vm, const CallInfo& info) {
    // The new node has no parent until it is appended, and the document that the method was called
    // on is not used.
    return Value(newNode(vm, nodePrototype(vm), kElement, textOrNull(vm, info.arg(0))));
}

Value createTextNode(Machine& vm, const CallInfo& info) {
    return Value(newNode(vm, nodePrototype(vm), kText, textOrNull(vm, info.arg(0))));
}

} // namespace

void installXml(Machine& vm) {
    Object* nodeProto = vm.newObject();
    // The same native serves the plain call and the constructor, so XMLNode(1, "a") makes a node
    // without new as well.
    defineClass(vm, "XMLNode", nodeProto, constructNode, constructNode);
    // A null setter is passed for the properties that the tree itself determines; scripts change
    // those through the methods.
    defineNativeAccessor(vm, nodeProto, "nodeType", getNodeType, nullptr);
    defineNativeAccessor(vm, nodeProto, "nodeName", getNodeName, setNodeName);
    defineNativeAccessor(vm, nodeProto, "nodeValue", getNodeValue, setNodeValue);
    defineNativeAccessor(vm, nodeProto, "attributes", getAttributes, setAttributes);
    defineNativeAccessor(vm, nodeProto, "childNodes", getChildNodes, nullptr);
    defineNativeAccessor(vm, nodeProto, "firstChild", getFirstChild, nullptr);
    defineNativeAccessor(vm, nodeProto, "lastChild", getLastChild, nullptr);
    defineNativeAccessor(vm, nodeProto, "parentNode", getParentNode, nullptr);
    defineNativeAccessor(vm, nodeProto, "nextSibling", getNextSibling, nullptr);
    defineNativeAccessor(vm, nodeProto, "previousSibling", getPreviousSibling, nullptr);
    vm.defineMethod(nodeProto, "appendChild", appendChild);
    vm.defineMethod(nodeProto, "insertBefore", insertBefore);
    vm.defineMethod(nodeProto, "removeNode", removeNode);
    vm.defineMethod(nodeProto, "cloneNode", cloneNode);
    vm.defineMethod(nodeProto, "hasChildNodes", hasChildNodes);
    vm.defineMethod(nodeProto, "toString", nodeToString);

    Object* xmlProto = vm.newObject();
    // Documents inherit the node accessors and methods this way, so xmlProto defines only what is
    // particular to XML.
    xmlProto->setProto(nodeProto);
    defineClass(vm, "XML", xmlProto, constructXml, constructXml);
    vm.defineMethod(xmlProto, "parseXML", parseXML);
    vm.defineMethod(xmlProto, "createElement", createElement);
    vm.defineMethod(xmlProto, "createTextNode", createTextNode);
    // parseInto takes a plain object and a value so that it can serve here as the handler for
    // loaded data, as well as behind parseXML and the constructor.
    installLoading(vm, xmlProto, onDataTaking<parseInto>);
    // The default for all documents, kept out of enumeration; parseInto reads it through the
    // prototype chain.
    vm.defineOwn(xmlProto, "ignoreWhite", Value(false), DontEnum);
}

} // namespace avm1::builtins
