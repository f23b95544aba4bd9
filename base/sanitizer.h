#pragma once
// Whether this build runs under AddressSanitizer: GCC says so by a macro, Clang by a feature.
// Code that keeps memory for reuse hands it back instead under the sanitizer, and measurements
// of memory are not taken there.

namespace base {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

} // namespace base
