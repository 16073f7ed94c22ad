// Named binary resources compiled into a program, looked up by name and type.
//
// A program embeds a resource with the CMake function valmor_embed_resource(), which generates
// a source file holding the bytes and a registration object. The registration runs before main
// and the table is only read afterwards, so no lock is needed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

/// The type of raw application data.
inline constexpr int RT_RCDATA = 10;

std::optional<std::span<const std::uint8_t>> FindResource(std::string_view name, int type);

/// Makes a resource known; for the generated sources.
class ResourceRegistration {
public:
    ResourceRegistration(std::string_view name, int type, std::span<const std::uint8_t> bytes);
};

} // namespace platform
