# Writes one manual page: the scdoc SOURCE, with the program's usage text (the file USAGE, when
# given) as a literal block in place of its line "@USAGE@", through SCDOC into OUTPUT.
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE} text)
if(DEFINED USAGE)
    file(READ ${USAGE} usage)
    if(usage STREQUAL "")
        message(FATAL_ERROR "${USAGE} is empty: the program printed no usage text")
    endif()
    # A backslash is scdoc's escape, in a literal block too.
    string(REPLACE "\\" "\\\\" usage "${usage}")
    string(REGEX REPLACE "\n$" "" usage "${usage}")
    string(FIND "${text}" "\n@USAGE@\n" slot)
    if(slot EQUAL -1)
        message(FATAL_ERROR "${SOURCE} has no line @USAGE@ for the usage text")
    endif()
    string(REPLACE "\n@USAGE@\n" "\n```\n${usage}\n```\n" text "${text}")
endif()
file(WRITE ${OUTPUT}.scd "${text}")
execute_process(COMMAND ${SCDOC}
    INPUT_FILE ${OUTPUT}.scd
    OUTPUT_FILE ${OUTPUT}
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "scdoc cannot read ${OUTPUT}.scd")
endif()
