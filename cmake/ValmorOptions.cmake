# Build options shared by every target of the project.

option(VALMOR_WERROR "Treat compiler warnings as errors" OFF)
option(VALMOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VALMOR_FUZZ "Build the fuzz targets as libFuzzer programs (needs clang)" OFF)
option(VALMOR_FUZZ_SANITIZE "Fuzz programs run under AddressSanitizer and UndefinedBehaviorSanitizer"
    ON)
option(VALMOR_BUILD_TESTS "Build the tests" ON)
option(VALMOR_BUILD_BENCHMARKS "Build the benchmarks" ON)

if(DEFINED ENV{CI} AND NOT VALMOR_WERROR)
    set(VALMOR_WERROR ON CACHE BOOL "Treat compiler warnings as errors" FORCE)
endif()

# Every target of ours links this; third-party code stays untouched by our warning flags.
add_library(valmor_build_flags INTERFACE)
add_library(Valmor::BuildFlags ALIAS valmor_build_flags)
target_compile_options(valmor_build_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-qual -Wformat=2 -Wimplicit-fallthrough)
# GCC 12 reports false overlaps, overflows, bounds and uninitialised members inside inlined libstdc++
# string, vector and <regex> code at -O2 (GCC bugs 105329, 106199 and 107919); they are no
# findings about our code. Plain -Wuninitialized stays on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(valmor_build_flags INTERFACE
        -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread -Wno-maybe-uninitialized
        -Wno-array-bounds)
endif()
if(VALMOR_WERROR)
    target_compile_options(valmor_build_flags INTERFACE -Werror)
endif()
# The source root is not on this path: the layers see only the folders below them
# (valmor_add_layers), the tests, benchmarks and fuzz targets the whole tree.
target_include_directories(valmor_build_flags INTERFACE ${PROJECT_BINARY_DIR}/generated)

if(VALMOR_SANITIZE)
    set(valmor_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_compile_options(${valmor_sanitizers})
    add_link_options(${valmor_sanitizers})
endif()

if(VALMOR_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VALMOR_FUZZ needs clang (libFuzzer)")
    endif()
    # Instrument every library for coverage; the fuzz programs add the libFuzzer main. Without
    # the sanitizers (fuzz-release) a campaign finds only crashes and hangs, but runs several
    # times as many inputs: that build is for measuring a target's speed.
    add_compile_options(-fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
    if(VALMOR_FUZZ_SANITIZE)
        add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
        add_link_options(-fsanitize=address,undefined)
    endif()
endif()

# valmor_add_library(NAME SOURCES... [DEPENDS targets...])
# One library per folder: the folder is the layer, the target carries its dependencies.
function(valmor_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC valmor_build_flags ${ARG_DEPENDS})
endfunction()

# valmor_add_present_subdirectories(folder...)
# Adds each folder below the current one that has a CMakeLists.txt, in the order given, so that
# a layer's tests, benchmarks and fuzz targets join the build as soon as they exist.
function(valmor_add_present_subdirectories)
    foreach(folder IN LISTS ARGN)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()

# valmor_add_layers(PREFIX folder...)
# Adds each present folder, lowest layer first, as valmor_add_present_subdirectories does, with
# an include path on which only that folder and the ones before it exist: an include that
# reaches a later layer does not compile. The path is a folder of links in the build tree, one
# per folder below; PREFIX is where the folders are below the source root ("" or "platform/").
function(valmor_add_layers prefix)
    set(below "")
    foreach(folder IN LISTS ARGN)
        list(APPEND below ${folder})
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
            continue()
        endif()
        string(REPLACE "/" "-" name "${prefix}${folder}")
        set(view ${PROJECT_BINARY_DIR}/layers/${name})
        file(MAKE_DIRECTORY ${view}/${prefix})
        # Links only: a link left from an earlier order goes (file(REMOVE) unlinks, never
        # follows), a missing one is made.
        file(GLOB links LIST_DIRECTORIES true ${view}/${prefix}*)
        foreach(link IN LISTS links)
            get_filename_component(linked ${link} NAME)
            if(IS_SYMLINK ${link} AND NOT linked IN_LIST below)
                file(REMOVE ${link})
            endif()
        endforeach()
        foreach(lower IN LISTS below)
            if(NOT IS_SYMLINK ${view}/${prefix}${lower})
                file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${lower} ${view}/${prefix}${lower}
                    SYMBOLIC)
            endif()
        endforeach()
        get_property(outer DIRECTORY PROPERTY INCLUDE_DIRECTORIES)
        set_property(DIRECTORY PROPERTY INCLUDE_DIRECTORIES ${view})
        add_subdirectory(${folder})
        set_property(DIRECTORY PROPERTY INCLUDE_DIRECTORIES ${outer})
    endforeach()
endfunction()

# valmor_private_module(MODULE USER PREFIX)
# A module the programs load by name when one feature needs it (platform/core/PrivateModule.h):
# installs the MODULE target in the programs' private folder and tells the library USER where
# it is, as PREFIX_FROM_PROGRAM (from the installed programs' folder), PREFIX_BUILT (in this
# build tree) and VALMOR_BUILD_TREE. The folder is the multiarch one where there is one: its
# libraries' folder, unlike lib/valmor, is no concern of the dynamic linker's cache.
function(valmor_private_module module user prefix)
    include(GNUInstallDirs)
    if(CMAKE_LIBRARY_ARCHITECTURE)
        set(folder lib/${CMAKE_LIBRARY_ARCHITECTURE}/valmor)
    else()
        set(folder ${CMAKE_INSTALL_LIBDIR}/valmor)
    endif()
    install(TARGETS ${module} LIBRARY DESTINATION ${folder})
    file(RELATIVE_PATH from_program
         ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${folder})
    target_compile_definitions(${user} PRIVATE
        ${prefix}_FROM_PROGRAM="${from_program}/$<TARGET_FILE_NAME:${module}>"
        ${prefix}_BUILT="$<TARGET_FILE:${module}>"
        VALMOR_BUILD_TREE="${PROJECT_BINARY_DIR}")
    add_dependencies(${user} ${module})
endfunction()
