// A component for the registry tests: one class whose object answers IDispatch with one property
// (dispatch identifier 1, an int32 starting at 42).

#include "platform/class_factory.h"
#include "platform/dispatch.h"

namespace {

using namespace platform;

constexpr Guid testClass{0x5A17E3C1, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};

class Counter final : public IDispatch {
public:
    Status queryInterface(const Guid& iid, void** object) override {
        if (iid == IUnknown::iid || iid == IDispatch::iid) {
            addRef();
            *object = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t addRef() override { return m_refs.add(); }
    std::uint32_t release() override {
        std::uint32_t left = m_refs.drop();
        if (left == 0) delete this;
        return left;
    }
    Status invoke(DispId member, InvokeKind kind, std::span<const Variant> arguments,
                  Variant* result) override {
        if (member != 1) return DISP_E_MEMBERNOTFOUND;
        if (kind == InvokeKind::PropertyPut) {
            if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
            auto value = arguments[0].toInt32();
            if (!value) return DISP_E_TYPEMISMATCH;
            m_value = *value;
            return S_OK;
        }
        if (result) *result = Variant(m_value);
        return S_OK;
    }

private:
    ~Counter() = default;
    RefCount m_refs;
    std::int32_t m_value = 42;
};

class Factory final : public IClassFactory {
public:
    Status queryInterface(const Guid& iid, void** object) override {
        if (iid == IUnknown::iid || iid == IClassFactory::iid) {
            addRef();
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory lives as long as the library, which stays loaded.
    std::uint32_t addRef() override { return 2; }
    std::uint32_t release() override { return 1; }
    Status createInstance(IUnknown* outer, const Guid& iid, void** object) override {
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto counter = ComPtr<Counter>::adopt(new Counter);
        return counter->queryInterface(iid, object);
    }
    Status lockServer(bool) override { return S_OK; }
};

} // namespace

extern "C" __attribute__((visibility("default"))) platform::Status
DllGetClassObject(const platform::Guid* clsid, const platform::Guid* iid, void** object) {
    static Factory factory;
    *object = nullptr;
    if (*clsid != testClass) return platform::CLASS_E_CLASSNOTAVAILABLE;
    return factory.queryInterface(*iid, object);
}
