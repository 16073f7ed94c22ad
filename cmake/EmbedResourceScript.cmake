# Writes a C++ source that registers the bytes of INPUT as resource NAME of TYPE.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
string(MAKE_C_IDENTIFIER "${NAME}" id)
file(WRITE ${OUTPUT}
"// Generated from ${INPUT}; do not edit.
#include \"platform/core/Resources.h\"

namespace {

const std::uint8_t resource_${id}[] = {
    ${bytes}
};
const platform::ResourceRegistration register_${id}(\"${NAME}\", ${TYPE}, {resource_${id}, ${size}});

} // namespace
")
