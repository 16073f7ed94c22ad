# Fails when the programs' pictures library carries the metafile recorder: only the printout
# generator and the tests link the recorder's own library.
#   cmake -DAR=<archiver> -DARCHIVE=<libvalmor_platform_pictures.a> -P RecorderOutsidePictures.cmake
execute_process(COMMAND ${AR} t ${ARCHIVE} OUTPUT_VARIABLE members RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list ${ARCHIVE}")
endif()
if(members MATCHES "EmfRecorder")
    message(FATAL_ERROR "${ARCHIVE} holds the metafile recorder")
endif()
