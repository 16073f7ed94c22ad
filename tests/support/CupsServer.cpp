/*
 * Runs a private CUPS scheduler for tests, with its own folders, port and backend, and reads back
 * what was printed. The constructor writes the configuration, starts cupsd and polls it until it
 * answers; stop() ends it. Queues are made through lpadmin, and the backend script leaves a PDF
 * and a small text file for each job in the "out" folder, where Jobs() finds them. A test calls
 * Use() to direct printing here, adds queues, prints, and calls WaitForJobs() before Jobs(). The
 * functions at the end get page counts, page sizes and images from a PDF by parsing the output of
 * command-line tools.
 */
#include "tests/support/CupsServer.h"

#include "tests/support/RunProgram.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <cups/cups.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <netinet/in.h>
#include <regex>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this; posix_spawn needs it to hand our environment on
// to the scheduler.
extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDriverDescription = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr const char* kServerBin = "/usr/lib/cups";
// CUPS finds a backend by matching its file name to the scheme of the device URI, so this has to
// agree with the name the script announces and with the URIs of the queues.
constexpr const char* kBackendName = "valmor-pdf";

// Added to the end of a driver description. The raw string begins with a line break, so its first
// keyword starts on a line of its own.
constexpr const char* kDuplexOption = R"(
*OpenUI *Duplex/Two-Sided Printing: PickOne
*OrderDependency: 50 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
)";

constexpr const char* kBinOption = R"(
*OpenUI *InputSlot/Media Source: PickOne
*OrderDependency: 50 AnySetup *InputSlot
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: ""
*InputSlot Lower/Lower Tray: ""
*CloseUI: *InputSlot
)";

// The backend: argv is job id, user, title, copies, options and the file (or stdin).
std::string backendScript(const fs::path& out) {
    // Called without arguments, a backend has to list its devices. For a job it saves the input,
    // then title, copies and options on a line each, and then converts. Ghostscript writes to a
    // .tmp file that is renamed only on success, so a .pdf is complete and its .args file was
    // written before it. The exit code is 0 even if the conversion fails, so a missing PDF is then
    // the sign of it.
    return "#!/bin/sh\n"
           "if [ $# -eq 0 ]; then echo 'direct valmor-pdf \"Unknown\" \"Test PDF\"'; exit 0; fi\n"
           "out='" +
           out.string() +
           "'\n"
           "in=\"$out/job-$1.ps\"\n"
           "if [ -n \"$6\" ]; then cat \"$6\" > \"$in\"; else cat > \"$in\"; fi\n"
           "printf '%s\\n' \"$3\" \"$4\" \"$5\" > \"$out/job-$1.args\"\n"
           "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile=\"$out/job-$1.tmp\" "
           "\"$in\" && mv \"$out/job-$1.tmp\" \"$out/job-$1.pdf\"\n"
           "exit 0\n";
}

void writeText(const fs::path& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before another program is started to read it.
    std::ofstream(path, std::ios::binary) << text;
}

// Binding to port 0 makes the kernel choose an unused port, which getsockname then reports. The
// socket is closed again so that cupsd can listen there. Returns 0 if either call fails.
int freePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t length = sizeof addr;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
        port = ntohs(addr.sin_port);
    }
    close(s);
    return port;
}

// A copy of the system's server programs with our backend added beside the system's.
void makeServerBin(const fs::path& bin, const fs::path& out) {
    fs::create_directories(bin / "backend");
    for (const fs::directory_entry& entry : fs::directory_iterator(kServerBin)) {
        // The system's backend folder is not linked: our script would then be written into it. The
        // new folder holds our backend alone.
        if (entry.path().filename() != "backend") {
            fs::create_directory_symlink(entry.path(), bin / entry.path().filename());
        }
    }
    const fs::path backend = bin / "backend" / kBackendName;
    writeText(backend, backendScript(out));
    // Owner-only: a scheduler running as root then runs the backend as root, which may write
    // into our folder.
    fs::permissions(backend, fs::perms::owner_all);
}

// Gives SystemGroup the group the test runs under, as CUPS lets that group's members administer
// the scheduler. Falls back to "root" if the group has no entry.
std::string groupName() {
    const group* g = getgrgid(getgid());
    return g ? g->gr_name : "root";
}

} // namespace

std::string FindProgram(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Administration programs such as cupsd and lpadmin often live in sbin folders, which an
    // ordinary user's PATH may leave out. They are searched last, so PATH wins.
    path += ":/usr/sbin:/sbin:/usr/bin";
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

// To be asked before a CupsServer is made, as the constructor does not check for the programs
// again.
bool CupsServer::Installed() {
    for (const char* program : {"cupsd", "lpadmin", "lpstat", "gs", "pdfinfo"}) {
        if (FindProgram(program).empty()) {
            return false;
        }
    }
    return fs::exists(kDriverDescription);
}

// A scheduler that cannot be started, ends early or does not answer is reported through `error_`,
// not by an exception, so a caller has to look there before using the server.
CupsServer::CupsServer() {
    const fs::path root = dir_.path();
    // The spooler's filters may run as another user; they need to reach the spool folder.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    for (const char* folder : {"conf", "spool", "tmp", "cache", "state", "log", "out"}) {
        fs::create_directories(root / folder);
    }
    // Filters write their temporary files here, under whatever user the scheduler gives them.
    fs::permissions(root / "tmp", fs::perms::all | fs::perms::sticky_bit);
    makeServerBin(root / "bin", root / "out");
    const int port = freePort();
    // Listens on the loopback address only. The same text is the -h argument of each lpstat and
    // lpadmin call, which keeps them away from the system's own scheduler.
    address_ = "127.0.0.1:" + std::to_string(port);
    writeText(root / "conf/cups-files.conf",
              "ServerRoot " + (root / "conf").string() + "\n" + "ServerBin " +
                  (root / "bin").string() + "\n" + "RequestRoot " + (root / "spool").string() +
                  "\n" + "TempDir " + (root / "tmp").string() + "\n" + "CacheDir " +
                  (root / "cache").string() + "\n" + "StateDir " + (root / "state").string() +
                  "\n" + "ErrorLog " + (root / "log/error_log").string() + "\n" + "AccessLog " +
                  (root / "log/access_log").string() + "\n" + "PageLog " +
                  (root / "log/page_log").string() + "\n" + "Printcap " +
                  (root / "state/printcap").string() + "\n" + "SystemGroup " + groupName() + "\n");
    // The open location and policy let lpadmin add queues without a password. MaxJobs 0 means no
    // limit on jobs.
    writeText(root / "conf/cupsd.conf", "Listen " + address_ +
                                            "\n"
                                            "LogLevel info\n"
                                            "Browsing Off\n"
                                            "WebInterface No\n"
                                            "DefaultAuthType None\n"
                                            "MaxJobs 0\n"
                                            "PreserveJobHistory Off\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n"
                                            "</Location>\n"
                                            "<Policy default>\n  <Limit All>\n"
                                            "    Order deny,allow\n  </Limit>\n</Policy>\n");

    // These strings need names of their own: `argv` and the file actions are given pointers into
    // them, which must stay valid until the spawn is done.
    const std::string cupsd = FindProgram("cupsd");
    const std::string confArg = (root / "conf/cupsd.conf").string();
    const std::string filesArg = (root / "conf/cups-files.conf").string();
    const std::string logArg = (root / "log/cupsd.out").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logArg.c_str(), O_WRONLY | O_CREAT, 0600);
    // The actions run in the order they were added, so standard error joins the log opened just
    // before. That log is read back if cupsd ends early.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A test program that dies before its tear-down must not leave its scheduler behind:
    // setpriv makes the scheduler end with the process that started it.
    const std::string setpriv = FindProgram("setpriv");
    std::vector<char*> argv;
    if (!setpriv.empty()) {
        argv = {const_cast<char*>(setpriv.c_str()), const_cast<char*>("--pdeathsig"),
                const_cast<char*>("TERM")};
    }
    // With -f cupsd stays in the foreground. If it went to the background, `pid` would name a
    // process that has ended, and waitpid and kill would miss the scheduler. setpriv keeps the pid
    // too, as it replaces itself with the command.
    for (const char* arg : {cupsd.c_str(), "-f", "-c", confArg.c_str(), "-s", filesArg.c_str()}) {
        argv.push_back(const_cast<char*>(arg));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error_ = "cannot start cupsd";
        return;
    }
    pid_ = pid;
    const std::string lpstat = FindProgram("lpstat");
    // 200 tries with 50 ms between them give the scheduler at least ten seconds to answer.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const ProgramResult r = runProgram(lpstat, {"-h", address_, "-r"});
        if (r.exitCode == 0 && r.out.find("scheduler is running") != std::string::npos &&
            r.out.find("not running") == std::string::npos) {
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // waitpid has reaped the process, so its number may be given to another one; -1 keeps
            // stop() from signalling that.
            pid_ = -1;
            error_ = "cupsd ended: " + readText(root / "log/cupsd.out") +
                     readText(root / "log/error_log");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "cupsd does not answer on " + address_;
    stop();
}

CupsServer::~CupsServer() {
    stop();
}

// Asks with SIGTERM, waits about five seconds (100 times 50 ms), then kills and reaps. It can be
// called again without effect, which matters as both the constructor's timeout path and the
// destructor use it.
void CupsServer::stop() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    for (int attempt = 0; attempt < 100; ++attempt) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Changes the whole process: the variable reaches programs started from now on, while
// cupsSetServer covers the CUPS library inside this one.
void CupsServer::Use() const {
    setenv("CUPS_SERVER", address_.c_str(), 1);
    // A default from the environment would win over the server's.
    unsetenv("PRINTER");
    unsetenv("LPDEST");
    cupsSetServer(address_.c_str());
}

bool CupsServer::lpadmin(const std::vector<std::string>& args) {
    std::vector<std::string> all{"-h", address_};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramResult r = runProgram(FindProgram("lpadmin"), all);
    if (r.exitCode != 0) {
        error_ = r.err;
        return false;
    }
    return true;
}

// Returns false with lpadmin's error text in `error_` if the queue is refused. The description is
// built anew for each queue, so options of one do not reach another.
bool CupsServer::AddQueue(const std::string& name, const CupsQueueOptions& options) {
    // The spooler's filters make the copies, so that they show as pages of the PDF.
    std::string description = readText(kDriverDescription) + "\n*cupsManualCopies: True\n";
    if (options.duplex) {
        description += kDuplexOption;
    }
    if (options.bins) {
        description += kBinOption;
    }
    if (!options.makeAndModel.empty()) {
        // The scheduler takes a queue's make and model from the description's nickname.
        description = std::regex_replace(description, std::regex(R"(\*NickName:[^\n]*)"),
                                         "*NickName: \"" + options.makeAndModel + "\"");
    }
    const fs::path ppd = dir_.path() / (name + ".ppd");
    writeText(ppd, description);
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, while before
    // it lpadmin would take it as a request for encryption.
    return lpadmin({"-p", name, "-v", options.deviceUri, "-P", ppd.string(), "-E"});
}

bool CupsServer::SetDefault(const std::string& name) {
    return lpadmin({"-d", name});
}

// No output from "lpstat -o" means that no job is pending, so this is also true at once if nothing
// has been printed yet. The exit code is checked too, since a failed call may print nothing
// either. A timeout of zero returns false without asking.
bool CupsServer::WaitForJobs(std::chrono::seconds timeout) const {
    const std::string lpstat = FindProgram("lpstat");
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        const ProgramResult r = runProgram(lpstat, {"-h", address_, "-o"});
        if (r.exitCode == 0 && r.out.empty()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::vector<CupsJob> CupsServer::Jobs() const {
    std::vector<CupsJob> jobs;
    const std::regex name(R"(job-(\d+)\.pdf)");
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path() / "out")) {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        // The whole name has to match, which passes over the .ps, .args and .tmp files of the same
        // job.
        if (!std::regex_match(file, m, name)) {
            continue;
        }
        CupsJob job;
        job.id = std::stoi(m[1]);
        job.pdf = entry.path();
        // The lines are read in the order the backend script printed them. For job-7.pdf the id is
        // 7 and title, copies and options come from job-7.args.
        std::stringstream args(readText(dir_.path() / "out" / ("job-" + m[1].str() + ".args")));
        std::string copies;
        std::getline(args, job.title);
        std::getline(args, copies);
        std::getline(args, job.options);
        // An empty line counts as one copy; std::stoi would throw on it.
        job.copies = copies.empty() ? 1 : std::stoi(copies);
        jobs.push_back(std::move(job));
    }
    // A folder is listed in no fixed order. Sorting by number, not by name, puts job 10 after job
    // 9.
    std::ranges::sort(jobs, {}, &CupsJob::id);
    return jobs;
}

std::string CupsServer::Log() const {
    return readText(dir_.path() / "log/error_log");
}

// Returns 0 if pdfinfo prints no page count, for example because it cannot read the file.
int PdfPageCount(const fs::path& pdf) {
    const ProgramResult r = runProgram(FindProgram("pdfinfo"), {pdf.string()});
    std::smatch m;
    static const std::regex pages(R"(Pages:\s+(\d+))");
    return std::regex_search(r.out, m, pages) ? std::stoi(m[1]) : 0;
}

// Given a page range, pdfinfo prints a numbered size line for each page, and the pattern needs
// that number. A line "Page 1 size: 612 x 792 pts" becomes {612, 792}. The high last page simply
// takes in the whole file.
std::vector<PdfPageSize> PdfPageSizes(const fs::path& pdf) {
    const ProgramResult r =
        runProgram(FindProgram("pdfinfo"), {"-f", "1", "-l", "100000", pdf.string()});
    std::vector<PdfPageSize> sizes;
    static const std::regex size(R"(Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts)");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), size);
         it != std::sregex_iterator(); ++it) {
        sizes.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    }
    return sizes;
}

std::vector<PdfImageDrawing> PdfImageDrawings(const fs::path& pdf) {
    std::istringstream rows(runProgram(FindProgram("pdfimages"), {"-list", pdf.string()}).out);
    std::vector<PdfImageDrawing> drawings;
    for (std::string row; std::getline(rows, row);) {
        std::istringstream fields(row);
        // Splits the row at white space. The test for "image" in the third column drops the
        // heading and rows of other types, such as masks; columns 8 and 10, counted from 0, are
        // the encoding and the object number.
        const std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        // page num type width height color comp bpc enc interp object ID ...
        if (f.size() >= 11 && f[2] == "image") {
            drawings.push_back({f[8], f[10]});
        }
    }
    return drawings;
}

} // namespace testing_support
