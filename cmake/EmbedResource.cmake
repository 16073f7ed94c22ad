# valmor_embed_resource(TARGET NAME <name> TYPE <number> FILE <path> [DEPENDS <targets/files>])
# Compiles the bytes of FILE into TARGET as the resource NAME of TYPE (platform/core/Resources.h).
# The file may be produced at build time; the generated source follows it.
function(valmor_embed_resource target)
    cmake_parse_arguments(ARG "" "NAME;TYPE;FILE" "DEPENDS" ${ARGN})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/resource_${ARG_NAME}.cpp)
    add_custom_command(
        OUTPUT ${source}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${ARG_FILE} -DOUTPUT=${source} -DNAME=${ARG_NAME}
            -DTYPE=${ARG_TYPE} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResourceScript.cmake
        DEPENDS ${ARG_FILE} ${ARG_DEPENDS} ${PROJECT_SOURCE_DIR}/cmake/EmbedResourceScript.cmake
        COMMENT "Embedding resource ${ARG_NAME}"
        VERBATIM)
    target_sources(${target} PRIVATE ${source})
endfunction()
