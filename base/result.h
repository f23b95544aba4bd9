#pragma once
// Checked results for the engine: every fallible operation inside engine/ and compiler/ returns
// Result<T>; callers must look at it. Exceptions never cross into or out of the engine.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

// What went wrong, and where when the failure is tied to a place in the input.
struct Error {
    std::string message;
    std::optional<std::size_t> offset; // byte offset into the input, when there is one

    std::string describe() const
    {
        return offset ? message + " at byte " + std::to_string(*offset) : message;
    }
};

// Every error is made here, so one breakpoint catches them all.
[[nodiscard]] Error makeError(std::string message, std::optional<std::size_t> offset = std::nullopt);

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// A result that carries no value.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

} // namespace engine

// Leaves the enclosing function with the error of a failed result.
#define ENGINE_TRY(expr)                                                                           \
    do {                                                                                           \
        auto engine_try_result_ = (expr);                                                          \
        if (!engine_try_result_.ok()) return engine_try_result_.error();                           \
    } while (0)

// Declares `decl` from the value of a successful result, or leaves with its error.
#define ENGINE_TRY_ASSIGN(decl, expr)                                                              \
    auto ENGINE_CONCAT_(engine_result_, __LINE__) = (expr);                                        \
    if (!ENGINE_CONCAT_(engine_result_, __LINE__).ok())                                            \
        return ENGINE_CONCAT_(engine_result_, __LINE__).error();                                   \
    decl = std::move(ENGINE_CONCAT_(engine_result_, __LINE__)).value()
#define ENGINE_CONCAT_IMPL_(a, b) a##b
#define ENGINE_CONCAT_(a, b) ENGINE_CONCAT_IMPL_(a, b)
