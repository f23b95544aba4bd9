/*
 * Looks a status up in a fixed table of messages and returns the text, or an empty string when the
 * code is not listed.
 */
#include "platform/status.h"

namespace platform {

std::string statusText(Status status) {
    // Pairs a code with a string literal, so the table can be built at compile time and a lookup
    // copies only the text it returns.
    struct Entry {
        Status status;
        const char* text;
    };
    // The system's own wording, without the trailing full stop: the host adds its own.
    static constexpr Entry texts[] = {
        {E_NOTIMPL, "Not implemented"},
        {E_NOINTERFACE, "No such interface supported"},
        {E_POINTER, "Invalid pointer"},
        {E_ABORT, "Operation aborted"},
        {E_FAIL, "Unspecified error"},
        {E_UNEXPECTED, "Catastrophic failure"},
        {E_ACCESSDENIED, "Access is denied"},
        {E_HANDLE, "The handle is invalid"},
        {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation"},
        {E_INVALIDARG, "The parameter is incorrect"},
        {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
        {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
        {REGDB_E_CLASSNOTREG, "Class not registered"},
        {CO_E_NOTINITIALIZED, "CoInitialize has not been called"},
        {CO_E_DLLNOTFOUND, "DLL for class not found"},
        {CO_E_ERRORINDLL, "Error in the DLL"},
        {DISP_E_MEMBERNOTFOUND, "Member not found"},
        {DISP_E_TYPEMISMATCH, "Type mismatch"},
        {DISP_E_EXCEPTION, "Exception occurred"},
        {DISP_E_BADPARAMCOUNT, "Invalid number of parameters"},
        {STG_E_READFAULT, "A disk error occurred during a read operation"},
        {OLE_E_NOT_INPLACEACTIVE, "Object is not in any of the inplace active states"},
    };
    // The codes in the table are all different, so the order of entries does not affect the
    // answer. A new code needs an entry here as well as its constant in the header.
    for (const Entry& entry : texts)
        if (entry.status == status) return entry.text;
    // S_OK, S_FALSE and E_PENDING, among others, have no entry and end here.
    return {};
}

} // namespace platform
