# Manual pages, written in scdoc and installed compressed in share/man/man1.
#
# valmor_manual_page(NAME SOURCE <file.scd> [USAGE_OF <program target>] [ALIASES names...])
# Makes NAME.1.gz from SOURCE. With USAGE_OF, the build runs the program with --help and puts
# what it prints in place of the line "@USAGE@" of SOURCE, as a literal block: the page shows the
# options the program itself takes, and a new one needs no edit here. Each of ALIASES becomes a
# link to the page (a helper program that the page describes as well).
include(GNUInstallDirs)

option(VALMOR_MANUAL_PAGES "Make and install the programs' manual pages (needs scdoc)" ON)
if(VALMOR_MANUAL_PAGES)
    find_program(VALMOR_SCDOC scdoc)
    if(NOT VALMOR_SCDOC)
        message(FATAL_ERROR "The manual pages need scdoc (scripts/setup installs it); "
                            "-DVALMOR_MANUAL_PAGES=OFF builds without them")
    endif()
endif()
add_custom_target(valmor_manual_pages ALL)

function(valmor_manual_page name)
    cmake_parse_arguments(ARG "" "SOURCE;USAGE_OF" "ALIASES" ${ARGN})
    if(NOT VALMOR_MANUAL_PAGES)
        return()
    endif()
    set(folder ${PROJECT_BINARY_DIR}/man)
    file(MAKE_DIRECTORY ${folder})
    set(page ${folder}/${name}.1)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCE})
    set(script ${PROJECT_SOURCE_DIR}/cmake/ManualPageScript.cmake)
    if(ARG_USAGE_OF)
        if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
            message(WARNING "${name}(1) is left out: the build cannot run ${ARG_USAGE_OF} for its "
                            "usage text (set CMAKE_CROSSCOMPILING_EMULATOR)")
            return()
        endif()
        # The program prints its usage and ends; a sanitizer's leak report at its exit is no
        # concern of the page's. Not VERBATIM: the shell puts what it prints into the file.
        set(usage ${folder}/${name}.usage)
        add_custom_command(OUTPUT ${usage}
            COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
                ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${ARG_USAGE_OF}> --help > ${usage}
            DEPENDS ${ARG_USAGE_OF}
            COMMENT "Reading the usage text of ${ARG_USAGE_OF}")
        set(usage_argument -DUSAGE=${usage})
    else()
        set(usage)
        set(usage_argument)
    endif()
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} ${usage_argument} -DSCDOC=${VALMOR_SCDOC}
            -DOUTPUT=${page} -P ${script}
        COMMAND gzip -9nf ${page}
        DEPENDS ${source} ${usage} ${script}
        COMMENT "Writing the manual page ${name}(1)"
        VERBATIM)
    add_custom_target(valmor_manual_page_${name} DEPENDS ${page}.gz)
    add_dependencies(valmor_manual_pages valmor_manual_page_${name})
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    foreach(alias IN LISTS ARG_ALIASES)
        file(CREATE_LINK ${name}.1.gz ${folder}/${alias}.1.gz SYMBOLIC)
        install(FILES ${folder}/${alias}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
endfunction()
