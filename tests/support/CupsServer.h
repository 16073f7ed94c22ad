// A private CUPS scheduler for tests: its own configuration, spool and state in a temporary
// folder, listening on a free port of 127.0.0.1 only, stopped with the object.
//
// Queues use the cups-pdf driver description (a PostScript queue: the spooler's filters carry
// out copies and collation) and a backend of our own that turns every job into a PDF in the
// server's folder, named by the job id, and records the title and options the job arrived with.
// Nothing outside the folder is touched, so several servers can run at once.
//
// Clients of the process reach the server once use() was called (it sets CUPS_SERVER and tells
// libcups); tests call it before Qt first asks for printers.
#pragma once

#include "tests/support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct CupsQueueOptions {
    /// Adds a two-sided option to the queue's driver description.
    bool duplex = false;
    /// Adds two paper sources (upper and lower tray).
    bool bins = false;
    /// The driver's make and model in place of the cups-pdf description's own.
    std::string makeAndModel{};
    /// The queue's device URI; its scheme must stay the test backend's ("valmor-pdf:").
    std::string deviceUri = "valmor-pdf:/";
};

/// A finished job as the backend received it.
struct CupsJob {
    int id = 0;
    std::string title;
    /// Copies the job asked for (the filters have made them: the PDF holds every copy).
    int copies = 1;
    /// The job options the spooler handed to the backend ("name=value ..." text).
    std::string options;
    std::filesystem::path pdf;
};

class CupsServer {
public:
    /// Whether cupsd, lpadmin, lpstat, gs, pdfinfo and the cups-pdf driver description are
    /// installed; tests skip without them.
    static bool Installed();

    /// Starts the scheduler and waits until it answers; check Running().
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    bool Running() const { return pid_ > 0; }
    /// Why the start failed.
    const std::string& Error() const { return error_; }
    /// host:port.
    const std::string& Address() const { return address_; }

    /// Points this process's print clients at the server.
    void Use() const;

    /// Adds an enabled queue that accepts jobs; gives false (and sets Error()) on failure.
    bool AddQueue(const std::string& name, const CupsQueueOptions& options = {});
    bool SetDefault(const std::string& name);

    /// Waits until the scheduler has no unfinished job; false on timeout.
    bool WaitForJobs(std::chrono::seconds timeout = std::chrono::seconds(60)) const;
    /// Finished jobs in id order.
    std::vector<CupsJob> Jobs() const;
    /// The scheduler's log, for failure messages.
    std::string Log() const;

private:
    bool lpadmin(const std::vector<std::string>& args);
    void stop();

    TempDir dir_;
    std::string address_;
    int pid_ = -1;
    std::string error_;
};

/// Pages of a PDF file (pdfinfo); 0 when it cannot be read.
int PdfPageCount(const std::filesystem::path& pdf);

/// Width × height of each page in points (pdfinfo).
struct PdfPageSize {
    double width = 0;
    double height = 0;
};
std::vector<PdfPageSize> PdfPageSizes(const std::filesystem::path& pdf);

/// One drawing of a picture in a PDF, as pdfimages -list shows it: how its pixels are
/// stored ("image" for lossless, "jpeg", ...) and the number of the object it draws.
struct PdfImageDrawing {
    std::string encoding;
    std::string object;
};
std::vector<PdfImageDrawing> PdfImageDrawings(const std::filesystem::path& pdf);

/// A program found on PATH, /usr/sbin or /sbin; empty when missing.
std::string FindProgram(const std::string& name);

} // namespace testing_support
