#pragma once
// A value kept in a heap block of its own. A tag list holds a variant per tag, and a variant is
// as large as its largest alternative: the few large, rarer tag bodies sit in a Boxed so that the
// many small tags (ShowFrame, DoAction, ...) do not each pay for them. A Boxed behaves like the
// value: copies copy the value, == compares values. Only a moved-from Boxed is empty, and it may
// only be assigned to or destroyed.

#include <memory>
#include <utility>

namespace swf {

template <class T> class Boxed {
public:
    Boxed()
        : m_value(std::make_unique<T>()) {}
    Boxed(T value)
        : m_value(std::make_unique<T>(std::move(value))) {}
    Boxed(const Boxed& other)
        : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        if (this != &other) *this = Boxed(other);
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    ~Boxed() = default;

    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return m_value.get(); }
    const T* operator->() const { return m_value.get(); }
    T* get() { return m_value.get(); }
    const T* get() const { return m_value.get(); }

    friend bool operator==(const Boxed& a, const Boxed& b) {
        if (!a.m_value || !b.m_value) return a.m_value == b.m_value;
        return *a.m_value == *b.m_value;
    }

private:
    std::unique_ptr<T> m_value;
};

// The value itself, whether it is boxed or not: for code that handles both forms alike.
template <class T> T& unboxed(T& value) {
    return value;
}
template <class T> const T& unboxed(const T& value) {
    return value;
}
template <class T> T& unboxed(Boxed<T>& value) {
    return *value;
}
template <class T> const T& unboxed(const Boxed<T>& value) {
    return *value;
}

} // namespace swf
