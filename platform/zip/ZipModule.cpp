/*
 * Gathers libzip's functions in one static table behind a single C symbol; entries match by
 * position, so their order must follow ValmorZipFunctions.
 */
#include "platform/zip/ZipModule.h"

extern "C" const ValmorZipFunctions* valmor_zip_functions() {
    static const ValmorZipFunctions functions{
        &zip_open,
        &zip_discard,
        &zip_get_num_entries,
        &zip_stat_init,
        &zip_stat_index,
        &zip_fopen_index,
        &zip_fread,
        &zip_fclose,
        &zip_get_error,
        &zip_error_code_zip,
        &zip_error_init_with_code,
        &zip_error_strerror,
        &zip_error_fini,
    };
    return &functions;
}
