/*
 * Keeps one list that registrations append to and lookups scan in order, so the earliest entry
 * wins among duplicates.
 */
#include "platform/core/Resources.h"

#include <string>
#include <vector>

namespace platform {

namespace {

struct Resource {
    std::string name;
    int type;
    std::span<const std::uint8_t> bytes;
};

// Created on first call, because registrations in other source files may run before this file's
// own statics exist.
std::vector<Resource>& table() {
    static std::vector<Resource> resources;
    return resources;
}

} // namespace

ResourceRegistration::ResourceRegistration(std::string_view name, int type,
                                           std::span<const std::uint8_t> bytes) {
    // Only the name is copied; the bytes must outlive every lookup.
    table().push_back({std::string(name), type, bytes});
}

std::optional<std::span<const std::uint8_t>> FindResource(std::string_view name, int type) {
    for (const Resource& resource : table()) {
        if (resource.type == type && resource.name == name) {
            return resource.bytes;
        }
    }
    return std::nullopt;
}

} // namespace platform
