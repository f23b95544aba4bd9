#pragma once
// Status codes of the component layer: 32-bit values with the high bit set on failure, with the
// standard numbers, so that a host written against the other system reads its codes unchanged.

#include <cstdint>
#include <string>

namespace platform {

using Status = std::int32_t;

constexpr Status statusFromBits(std::uint32_t bits) {
    return static_cast<Status>(bits);
}

inline constexpr Status S_OK = 0;
inline constexpr Status S_FALSE = 1;
inline constexpr Status E_NOTIMPL = statusFromBits(0x80004001);
inline constexpr Status E_NOINTERFACE = statusFromBits(0x80004002);
inline constexpr Status E_POINTER = statusFromBits(0x80004003);
inline constexpr Status E_ABORT = statusFromBits(0x80004004);
inline constexpr Status E_FAIL = statusFromBits(0x80004005);
inline constexpr Status E_UNEXPECTED = statusFromBits(0x8000FFFF);
inline constexpr Status E_ACCESSDENIED = statusFromBits(0x80070005);
inline constexpr Status E_HANDLE = statusFromBits(0x80070006);
inline constexpr Status E_OUTOFMEMORY = statusFromBits(0x8007000E);
inline constexpr Status E_INVALIDARG = statusFromBits(0x80070057);
inline constexpr Status CLASS_E_NOAGGREGATION = statusFromBits(0x80040110);
inline constexpr Status CLASS_E_CLASSNOTAVAILABLE = statusFromBits(0x80040111);
inline constexpr Status REGDB_E_CLASSNOTREG = statusFromBits(0x80040154);
inline constexpr Status CO_E_NOTINITIALIZED = statusFromBits(0x800401F0);
inline constexpr Status CO_E_DLLNOTFOUND = statusFromBits(0x800401F8);
inline constexpr Status CO_E_ERRORINDLL = statusFromBits(0x800401F9);
inline constexpr Status CONNECT_E_NOCONNECTION = statusFromBits(0x80040200);
inline constexpr Status CONNECT_E_CANNOTCONNECT = statusFromBits(0x80040202);
inline constexpr Status DISP_E_MEMBERNOTFOUND = statusFromBits(0x80020003);
inline constexpr Status DISP_E_TYPEMISMATCH = statusFromBits(0x80020005);
inline constexpr Status DISP_E_EXCEPTION = statusFromBits(0x80020009);
inline constexpr Status DISP_E_BADPARAMCOUNT = statusFromBits(0x8002000E);
inline constexpr Status STG_E_READFAULT = statusFromBits(0x8003001E);
inline constexpr Status OLE_E_NOT_INPLACEACTIVE = statusFromBits(0x80040010);
inline constexpr Status E_PENDING = statusFromBits(0x8000000A);
// The object is busy (a modal question of its own is open): the caller may try again later.
inline constexpr Status RPC_E_SERVERCALL_RETRYLATER = statusFromBits(0x8001010A);

constexpr bool succeeded(Status status) {
    return status >= 0;
}
constexpr bool failed(Status status) {
    return status < 0;
}

// The system's message for a status, without a trailing full stop; empty for a status the system
// has no text for, so that callers fall back to their own wording ("OLE error %.8x").
std::string statusText(Status status);

} // namespace platform
