# Build-time constants of the system. They are cache variables so that a site can build its
# own values (-DVALMOR_SERVICE_NAMESPACE_BASE=...); the defaults are ours. They are compiled
# into one generated header, BuildConstants.h.

set(VALMOR_SERVICE_NAMESPACE_BASE "http://adjustrack.valmor.example/services"
    CACHE STRING "Base of the assignment service's XML namespaces and SOAPAction values")
set(VALMOR_DEFAULT_SERVICE_HOST "adjustrack.valmor.example"
    CACHE STRING "Host of the service URL used when the settings name none (no scheme, no path)")
set(VALMOR_PROBE_URL "http://www.example.com/"
    CACHE STRING "Plain-http address of a well-known site, opened to find out whether the computer is online")
set(VALMOR_SCRAMBLER_START_KEY "1955" CACHE STRING "Password scrambler start key (0..65535)")
set(VALMOR_SCRAMBLER_MULTIPLIER "52845" CACHE STRING "Password scrambler multiplier (0..65535)")
set(VALMOR_SCRAMBLER_INCREMENT "22719" CACHE STRING "Password scrambler increment (0..65535)")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildConstants.h.in
    ${PROJECT_BINARY_DIR}/generated/BuildConstants.h @ONLY)
