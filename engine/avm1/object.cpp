#include "engine/avm1/object.h"

#include "engine/avm1/machine.h"

#include <cmath>

namespace avm1 {

namespace {
constexpr std::size_t indexThreshold = 12;
}

Property* Object::findOwn(StringCell* key) {
    if (!m_index.empty()) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_properties[it->second];
    }
    for (Property& p : m_properties)
        if (p.key == key) return &p;
    return nullptr;
}

void Object::define(StringCell* name, StringCell* key, Value value, std::uint8_t flags) {
    if (Property* p = findOwn(key)) {
        p->value = value;
        p->flags = flags;
        p->getter = p->setter = nullptr;
        return;
    }
    m_properties.push_back(Property{name, key, value, flags, nullptr, nullptr});
    if (!m_index.empty())
        m_index.emplace(key, std::uint32_t(m_properties.size() - 1));
    else if (m_properties.size() > indexThreshold)
        rebuildIndex();
}

bool Object::removeOwn(StringCell* key) {
    for (std::size_t i = 0; i < m_properties.size(); ++i) {
        if (m_properties[i].key != key) continue;
        m_properties.erase(m_properties.begin() + std::ptrdiff_t(i));
        if (!m_index.empty()) rebuildIndex();
        return true;
    }
    return false;
}

void Object::rebuildIndex() {
    m_index.clear();
    if (m_properties.size() <= indexThreshold) return;
    for (std::size_t i = 0; i < m_properties.size(); ++i)
        m_index.emplace(m_properties[i].key, std::uint32_t(i));
}

static void markValue(Tracer& tracer, const Value& v) {
    if (v.isString())
        tracer.mark(v.asString());
    else if (v.isObject())
        tracer.mark(v.asObject());
}

void Object::trace(Tracer& tracer) {
    tracer.mark(m_proto);
    for (const Property& p : m_properties) {
        tracer.mark(p.name);
        tracer.mark(p.key);
        markValue(tracer, p.value);
        tracer.mark(p.getter);
        tracer.mark(p.setter);
    }
    for (auto& [key, watch] : m_watches) {
        tracer.mark(key);
        tracer.mark(watch.callback);
        markValue(tracer, watch.userData);
    }
    for (Object* o : m_interfaces)
        tracer.mark(o);
}

void PrimitiveObject::trace(Tracer& tracer) {
    Object::trace(tracer);
    markValue(tracer, m_primitive);
}

bool parseArrayIndex(std::string_view text, std::uint32_t& index) {
    if (text.empty() || text.size() > 10) return false;
    if (text.size() > 1 && text[0] == '0') return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + std::uint64_t(c - '0');
    }
    if (value >= 0xFFFFFFFFull) return false;
    index = std::uint32_t(value);
    return true;
}

bool ArrayObject::resize(double length) {
    if (!(length >= 0) || length > double(maxLength)) return false;
    m_elements.resize(std::size_t(length));
    return true;
}

bool ArrayObject::getSpecial(Machine& vm, StringCell* key, Value& out) {
    if (key == vm.names().length) {
        out = Value(double(m_elements.size()));
        return true;
    }
    std::uint32_t index;
    if (!parseArrayIndex(key->view(), index)) return false;
    if (index < m_elements.size()) {
        out = m_elements[index];
        return true;
    }
    return false;
}

bool ArrayObject::setSpecial(Machine& vm, StringCell* key, const Value& value) {
    if (key == vm.names().length) {
        double n = vm.toNumber(value);
        if (n == std::floor(n)) resize(n);
        return true;
    }
    std::uint32_t index;
    if (!parseArrayIndex(key->view(), index)) return false;
    if (index >= maxLength) return false; // kept as an ordinary property
    if (index >= m_elements.size()) m_elements.resize(std::size_t(index) + 1);
    m_elements[index] = value;
    return true;
}

bool ArrayObject::deleteSpecial(Machine&, StringCell* key) {
    std::uint32_t index;
    if (!parseArrayIndex(key->view(), index) || index >= m_elements.size()) return false;
    m_elements[index] = Value();
    return true;
}

void ArrayObject::specialKeys(Machine& vm, std::vector<StringCell*>& keys) {
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        keys.push_back(vm.heap().intern(std::to_string(i)));
}

void ArrayObject::trace(Tracer& tracer) {
    Object::trace(tracer);
    for (const Value& v : m_elements)
        markValue(tracer, v);
}

void Scope::trace(Tracer& tracer) {
    tracer.mark(object);
    tracer.mark(parent);
}

void ConstantPool::trace(Tracer& tracer) {
    for (StringCell* s : strings)
        tracer.mark(s);
}

void FunctionObject::trace(Tracer& tracer) {
    Object::trace(tracer);
    tracer.mark(m_script.name);
    for (const Parameter& p : m_script.parameters)
        tracer.mark(p.name);
    tracer.mark(m_script.scope);
    tracer.mark(m_script.pool);
    tracer.mark(m_script.target);
}

} // namespace avm1
