#pragma once
// Byte data a decoded tag carries (action blocks, image, sound and video data, raw bodies). The
// reader does not copy it: the bytes stay where they are in the file, and every SharedBytes that
// views them shares ownership of the file buffer, so they live as long as any tag that needs
// them. Bytes made in code own themselves the same way. The data never changes once made, which
// is what makes sharing it safe; it reads like a const byte vector.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace swf {

class SharedBytes {
public:
    using value_type = std::uint8_t;
    using const_iterator = const std::uint8_t*;
    using iterator = const_iterator;
    using size_type = std::size_t;

    SharedBytes() = default;
    // Takes the vector over (no copy of its bytes).
    SharedBytes(std::vector<std::uint8_t> bytes) { own(std::move(bytes)); }
    SharedBytes(std::initializer_list<std::uint8_t> bytes) { own(bytes); }
    SharedBytes(std::size_t count, std::uint8_t value) { own(count, value); }
    template <class Iterator> SharedBytes(Iterator first, Iterator last) { own(first, last); }
    // A view of `bytes`, which `owner` keeps alive.
    SharedBytes(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes)
        : m_owner(bytes.empty() ? nullptr : std::move(owner))
        , m_data(bytes.empty() ? nullptr : bytes.data())
        , m_size(bytes.size()) {}

    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }
    std::uint8_t operator[](std::size_t index) const { return m_data[index]; }
    std::uint8_t front() const { return m_data[0]; }
    std::uint8_t back() const { return m_data[m_size - 1]; }

    std::span<const std::uint8_t> span() const { return {m_data, m_size}; }
    operator std::span<const std::uint8_t>() const { return span(); }
    std::vector<std::uint8_t> toVector() const { return {begin(), end()}; }

    friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
        return a.m_size == b.m_size && (a.m_size == 0 || std::memcmp(a.m_data, b.m_data, a.m_size) == 0);
    }

private:
    // Makes the bytes in a buffer of their own (none when empty).
    template <class... Args> void own(Args&&... args) {
        auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::forward<Args>(args)...);
        if (owned->empty()) return;
        m_data = owned->data();
        m_size = owned->size();
        m_owner = std::move(owned);
    }

    std::shared_ptr<const void> m_owner;
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace swf
