// The interface of the module that reads ZIP archives (ZipModule.cpp): libzip's own functions,
// handed over in one table, so that the module is loaded by name when a package is opened.
#pragma once

#include <zip.h>

extern "C" {

/// The libzip functions the archive reading uses.
struct ValmorZipFunctions {
    decltype(&zip_open) open;
    decltype(&zip_discard) discard;
    decltype(&zip_get_num_entries) entryCount;
    decltype(&zip_stat_init) statInit;
    decltype(&zip_stat_index) statIndex;
    decltype(&zip_fopen_index) openIndex;
    decltype(&zip_fread) read;
    decltype(&zip_fclose) close;
    decltype(&zip_get_error) error;
    decltype(&zip_error_code_zip) errorCode;
    decltype(&zip_error_init_with_code) errorInit;
    decltype(&zip_error_strerror) errorText;
    decltype(&zip_error_fini) errorFini;
};

/// The table, the same for the module's life.
const ValmorZipFunctions* valmor_zip_functions();

/// The module's symbol for dlsym.
inline constexpr const char* kValmorZipSymbol = "valmor_zip_functions";
}
