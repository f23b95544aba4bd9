/*
 * Writes nested objects, arrays and scalars through chainable calls, keeping only comma state in
 * memory; the stream is held by reference and must outlive the writer.
 */
#pragma once
// A small streaming JSON writer: enough for one document on standard output.

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

namespace swfdump {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out)
        : m_out(out) {}

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    // Without this overload a string literal would pick bool, since pointer to bool is a standard
    // conversion and beats string_view's constructor.
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(bool flag);
    JsonWriter& value(std::int64_t number);
    JsonWriter& value(double number);
    // A plain int would otherwise be ambiguous between bool, int64_t and double.
    JsonWriter& value(int number) { return value(std::int64_t(number)); }
    JsonWriter& value(unsigned number) { return value(std::int64_t(number)); }
    JsonWriter& null();

    template <class T> JsonWriter& field(std::string_view name, const T& v) {
        key(name);
        return value(v);
    }

private:
    void separate();
    void string(std::string_view text);

    std::ostream& m_out;
    // Empty at the top level, where no commas are written.
    std::vector<bool> m_first; // per open container: nothing written yet
    bool m_afterKey = false;
};

} // namespace swfdump
