#pragma once
// Reference-counted interfaces. Every interface derives from IUnknown and names its identifier as
// `static constexpr Guid iid`. An object starts with a count of one, owned by whoever created it;
// ComPtr keeps the counts so that nobody touches them by hand.

#include "platform/guid.h"
#include "platform/status.h"

#include <cstdint>
#include <utility>

namespace platform {

struct IUnknown {
    static constexpr Guid iid{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

    // On success stores an added reference in *object; on failure stores null.
    virtual Status queryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~IUnknown() = default;
};

template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(const ComPtr& other)
        : m_object(other.m_object) {
        addRefIfAny();
    }
    ComPtr(ComPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U>
    ComPtr(const ComPtr<U>& other)
        : m_object(other.get()) {
        addRefIfAny();
    }
    ~ComPtr() { reset(); }

    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // Takes over a reference the caller already owns (a fresh object, an out parameter).
    static ComPtr adopt(T* object) {
        ComPtr result;
        result.m_object = object;
        return result;
    }
    // Adds a reference of its own.
    static ComPtr share(T* object) {
        ComPtr result;
        result.m_object = object;
        result.addRefIfAny();
        return result;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    void reset() {
        if (T* old = std::exchange(m_object, nullptr)) old->release();
    }
    // Gives up the reference without releasing it.
    [[nodiscard]] T* detach() { return std::exchange(m_object, nullptr); }
    // For out parameters: releases what is held and lends the slot.
    T** put() {
        reset();
        return &m_object;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    // Asks the object for another of its interfaces; empty when it has none (or is empty itself).
    template <class U> ComPtr<U> as() const {
        ComPtr<U> result;
        if (m_object) m_object->queryInterface(U::iid, result.putVoid());
        return result;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_object == b.m_object; }

private:
    void addRefIfAny() {
        if (m_object) m_object->addRef();
    }

    T* m_object = nullptr;
};

// The reference count of one object, shared by all the interfaces it implements. Objects derive
// from their interfaces and hold one of these; `release` says when the object must delete itself.
class RefCount {
public:
    std::uint32_t add() { return ++m_count; }
    // Returns the count left; zero means the caller deletes the object.
    std::uint32_t drop() { return m_count == 0 ? 0 : --m_count; }
    std::uint32_t value() const { return m_count; }

private:
    std::uint32_t m_count = 1;
};

// The IUnknown part of an object on the heap that implements `Interface` (and what it derives
// from) and nothing else: it answers IUnknown and Interface, and deletes itself at the last
// release. Derive from it in place of the interface.
template <class Interface> class SingleInterfaceObject : public Interface {
public:
    Status queryInterface(const Guid& iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IUnknown::iid || iid == Interface::iid) {
            addRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t addRef() override { return m_refs.add(); }
    std::uint32_t release() override {
        const std::uint32_t left = m_refs.drop();
        if (left == 0) delete this;
        return left;
    }

protected:
    SingleInterfaceObject() = default;
    virtual ~SingleInterfaceObject() = default;
    std::uint32_t referenceCount() const { return m_refs.value(); }

private:
    RefCount m_refs;
};

} // namespace platform
