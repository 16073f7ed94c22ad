// The Qt application and the private print servers the printer tests share: one server with
// queues (Alpha plain, Beta with duplex and two trays, Gamma plain) and one without any.
#pragma once

#include "tests/support/CupsServer.h"

namespace testing_support {

/// The server with queues, started on first use; nullptr when CUPS is not installed or the
/// server cannot start (tests then skip).
CupsServer* QueueServer();
/// The server without queues.
CupsServer* EmptyServer();

} // namespace testing_support

#define REQUIRE_SERVER(server)                                                                     \
    if ((server) == nullptr)                                                                       \
    GTEST_SKIP() << "CUPS (cupsd, gs, pdfinfo, cups-pdf) is not installed or does not start"
