// A component for the registry tests: one class whose object answers IDispatch with one property
// (dispatch identifier 1, an int32 starting at 42).

#include "platform/class_factory.h"
#include "platform/dispatch.h"

namespace {

using namespace platform;

// Serves a loader through the exported DllGetClassObject, which offers a class factory for one
// class identifier. The factory calls createCounter, and the object it makes answers invoke from a
// single integer field.
constexpr Guid testClass{0x5A17E3C1, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};

class Counter final : public SingleInterfaceObject<IDispatch> {
public:
    Status invoke(DispId member, InvokeKind kind, std::span<const Variant> arguments,
                  Variant* result, ExceptionInfo*) override {
        if (member != 1) return DISP_E_MEMBERNOTFOUND;
        if (kind == InvokeKind::PropertyPut) {
            if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
            auto value = arguments[0].toInt32();
            if (!value) return DISP_E_TYPEMISMATCH;
            m_value = *value;
            return S_OK;
        }
        // Any kind other than PropertyPut reads the value; with a null result the call still
        // succeeds.
        if (result) *result = Variant(m_value);
        return S_OK;
    }

private:
    std::int32_t m_value = 42;
};

Status createCounter(const Guid& iid, void** object) {
    // The ComPtr drops its reference on return, so the object lives on only if queryInterface gave
    // the caller a reference; a refused iid destroys it.
    auto counter = ComPtr<Counter>::adopt(new Counter);
    return counter->queryInterface(iid, object);
}

} // namespace

extern "C" __attribute__((visibility("default"))) platform::Status
DllGetClassObject(const platform::Guid* clsid, const platform::Guid* iid, void** object) {
    static platform::LibraryClassFactory factory(createCounter);
    return platform::serveClassObject(factory, testClass, clsid, iid, object);
}
