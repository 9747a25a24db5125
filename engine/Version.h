#pragma once

// The product's name and version, defined once in the top-level CMakeLists.txt.
#ifndef VANTORO_PRODUCT_NAME
 #error "VANTORO_PRODUCT_NAME comes from the build"
#endif

namespace vant
{
inline constexpr const char* productName() noexcept { return VANTORO_PRODUCT_NAME; }
inline constexpr const char* versionText() noexcept { return VANTORO_VERSION; }
inline constexpr const char* makerName() noexcept { return VANTORO_MAKER_NAME; }
} // namespace vant
