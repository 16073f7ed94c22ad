// One GetPendingAssignments call end to end, as the check utility makes it, over loopback HTTP:
// peak resident memory of the calling process against the answer's size, and the call's time.
//
// usage: bench_assignment_answer_memory [--chunked] [--max-answer-mb N] [COUNT | endless]...
//        (default: 5000 20000 endless)
//
// For each count the answer (the full fixture assignment, repeated) is built and served by a
// child process, and the call runs in a second child, so that neither the server's copy of the
// text nor an earlier run's peak is counted. --chunked serves the answer without a
// Content-Length, so the client cannot size its buffer in advance. "endless" serves a chunked
// answer that never ends, as a broken or hostile server may: the row shows what the call costs
// until it refuses the answer at its bound. The bound is --max-answer-mb N MiB when given, else
// the client's default for the endless answer and 4 GiB (above every counted answer) for the
// others.
#include "assignment_api/ATAssignment.h"
#include "assignment_api/AssignmentPortType.h"
#include "assignment_api/HTTPRIO.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <netinet/in.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Works on its own copy of the text. The search goes on behind the inserted value, so a value that
// contains the token is not expanded again. The token must not be empty, as an empty one matches
// everywhere.
std::string replaceAll(std::string text, std::string_view token, std::string_view value) {
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
        text.replace(at, token.size(), value);
        at += value.size();
    }
    return text;
}

/// The answer's parts: the envelope's opening, one assignment, the envelope's closing.
struct AnswerPieces {
    std::string head;
    std::string assignment;
    std::string tail;
};

AnswerPieces answerPieces() {
    std::ifstream in(VALMOR_SOURCE_DIR "/tests/assignment_api/fixtures/full-assignment.xml");
    std::string fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fixture = replaceAll(fixture, "{API}", assignment::apiNamespace());
    fixture = replaceAll(fixture, "{CLAIM}", assignment::claimNamespace());
    const auto begin = fixture.find("<assignment ");
    const auto endTag = std::string_view("</assignment>");
    const auto end = fixture.rfind(endTag);
    if (begin == std::string::npos || end == std::string::npos) {
        throw std::runtime_error("fixture not found");
    }
    AnswerPieces pieces;
    // Without the fixture's indentation, as a service writes it: the harder case, since blanks
    // cost text but no records.
    for (const char c : std::string_view(fixture).substr(begin, end + endTag.size() - begin)) {
        if (c == '\n') {
            while (!pieces.assignment.empty() && pieces.assignment.back() == ' ') {
                pieces.assignment.pop_back();
            }
        } else if (c != ' ' || pieces.assignment.empty() || pieces.assignment.back() != '>') {
            pieces.assignment += c;
        }
    }
    pieces.head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                  "<SOAP-ENV:Envelope "
                  "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                  "<SOAP-ENV:Body><GetPendingAssignmentsResponse xmlns=\"" +
                  assignment::apiNamespace() + "\">";
    pieces.tail = "</GetPendingAssignmentsResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return pieces;
}

std::string answerText(int count) {
    const AnswerPieces pieces = answerPieces();
    std::string text = pieces.head;
    text.reserve(text.size() + pieces.assignment.size() * static_cast<std::size_t>(count) +
                 pieces.tail.size());
    for (int i = 0; i < count; ++i) {
        text += pieces.assignment;
    }
    text += pieces.tail;
    return text;
}

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // A call may send just part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error result instead of a SIGPIPE that ends the process.
        const auto sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

/// Reads the request (headers and the body they announce) so the client sees a normal exchange.
void readRequest(int fd) {
    std::string request;
    char buffer[8192];
    // This value means that the end of the headers has not been seen, and it keeps the loop going
    // until then.
    std::size_t wanted = std::string::npos;
    while (request.size() < wanted) {
        const auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(got));
        // The whole request is searched after each read, because the blank line may be split
        // between two of them.
        const auto headerEnd = request.find("\r\n\r\n");
        if (wanted == std::string::npos && headerEnd != std::string::npos) {
            const auto length = request.find("Content-Length: ");
            // 4 is the length of the blank line's characters and 16 that of "Content-Length: ".
            // With headers ending at offset 200 and a length of 500, reading stops at 704 bytes.
            wanted = headerEnd + 4 +
                     (length == std::string::npos ? 0 : std::stoul(request.substr(length + 16)));
        }
    }
}

bool sendChunk(int fd, const char* data, std::size_t size) {
    char sizeLine[32];
    const int sizeLength = std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", size);
    return sendAll(fd, sizeLine, static_cast<std::size_t>(sizeLength)) && sendAll(fd, data, size) &&
           sendAll(fd, "\r\n", 2);
}

/// Sends assignments without end, until the caller hangs up or `most` bytes went out (a
/// caller that never refuses the answer must not keep the bench running for ever).
void sendEndlessAnswer(int connection, std::size_t most) {
    const AnswerPieces pieces = answerPieces();
    constexpr std::size_t kPiece = 64 * 1024;
    std::string piece;
    while (piece.size() < kPiece) {
        piece += pieces.assignment;
    }
    bool open = sendChunk(connection, pieces.head.data(), pieces.head.size());
    for (std::size_t sent = 0; open && sent < most; sent += piece.size()) {
        open = sendChunk(connection, piece.data(), piece.size());
    }
}

/// Child process: serves `count` assignments (none: an endless answer) to one caller, then
/// ends.
[[noreturn]] void serve(std::optional<int> count, bool chunked, std::size_t bound, int portPipe) {
    const std::string text = count ? answerText(*count) : std::string();
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
        ::listen(listener, 1) ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length)) {
        std::_Exit(1);
    }
    const std::string answerSize = std::to_string(text.size());
    const std::string port = std::to_string(ntohs(address.sin_port)) + " " + answerSize;
    if (::write(portPipe, port.c_str(), port.size() + 1) < 0) {
        std::_Exit(1);
    }
    ::close(portPipe);
    const int connection = ::accept(listener, nullptr, nullptr);
    readRequest(connection);
    chunked = chunked || !count;
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n";
    head += chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                    : "Content-Length: " + answerSize + "\r\n\r\n";
    sendAll(connection, head.data(), head.size());
    if (!count) {
        sendEndlessAnswer(connection, 4 * bound);
    } else if (chunked) {
        constexpr std::size_t kPiece = 64 * 1024;
        for (std::size_t at = 0; at < text.size(); at += kPiece) {
            const std::size_t size = std::min(kPiece, text.size() - at);
            if (!sendChunk(connection, text.data() + at, size)) {
                break;
            }
        }
        sendAll(connection, "0\r\n\r\n", 5);
    } else {
        sendAll(connection, text.data(), text.size());
    }
    ::shutdown(connection, SHUT_WR);
    char drain[256];
    while (::recv(connection, drain, sizeof drain, 0) > 0) {
    }
    std::_Exit(0);
}

// Picks one figure from lines such as "VmRSS:   12345 kB"; stol skips the blanks and stops at the
// unit. The colon in the prefix rules out longer field names. Returns -1 when the field is absent.
long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.starts_with(prefix)) {
            return std::stol(line.substr(prefix.size()));
        }
    }
    return -1;
}

double mebibytes(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

/// Child process: one call; prints the figures. An answer of no known size is the endless one,
/// which the call must refuse at `bound`.
[[noreturn]] void call(int port, std::optional<long> answerBytes, std::size_t bound) {
    assignment::THTTPRIO client;
    client.Settings().maxAnswerBytes = bound;
    client.SetURL("http://127.0.0.1:" + std::to_string(port) + "/adjustrack/soap");
    const long before = statusKiB("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const auto peakMiB = [&] {
        return static_cast<double>(statusKiB("VmHWM") - before) / 1024.0;
    };
    std::size_t assignments = 0;
    try {
        const assignment::GetPendingAssignmentsRequest request;
        const auto response =
            assignment::GetAssignmentPortType(client)->GetPendingAssignments(request);
        if (!answerBytes) {
            std::printf("the endless answer was taken: the bound did not hold\n");
            std::fflush(stdout);
            std::_Exit(1);
        }
        assignments = response ? response->assignment.size() : 0;
        const double elapsed = seconds();
        const double peak = peakMiB();
        const long after = statusKiB("VmRSS");
        const double heldMiB = mebibytes(static_cast<double>(mallinfo2().uordblks));
        const double answerMiB = mebibytes(static_cast<double>(*answerBytes));
        std::printf("%7zu assignments  answer %7.1f MiB  peak %7.1f MiB over %5.1f MiB at start "
                    "(%.2fx the answer)  resident after %6.1f MiB  records %6.1f MiB  %6.2f s\n",
                    assignments, answerMiB, peak, static_cast<double>(before) / 1024.0,
                    peak / answerMiB, static_cast<double>(after - before) / 1024.0, heldMiB,
                    elapsed);
    } catch (const std::exception& failure) {
        const std::string message = failure.what();
        if (!answerBytes && message.starts_with("The answer is larger than")) {
            const double elapsed = seconds();
            const double peak = peakMiB();
            const double boundMiB = mebibytes(static_cast<double>(bound));
            std::printf("endless answer       bound  %7.1f MiB  peak %7.1f MiB over %5.1f MiB at "
                        "start (%.2fx the bound)  refused after %6.2f s\n",
                        boundMiB, peak, static_cast<double>(before) / 1024.0, peak / boundMiB,
                        elapsed);
            std::fflush(stdout);
            std::_Exit(0);
        }
        std::printf("call failed: %s\n", message.c_str());
        std::fflush(stdout);
        std::_Exit(1);
    }
    std::fflush(stdout);
    std::_Exit(0);
}

int waitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and counts as one failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv) {
    bool chunked = false;
    std::optional<std::size_t> boundMiB;
    std::vector<std::optional<int>> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--chunked") {
            chunked = true;
        } else if (argument == "--max-answer-mb" && i + 1 < argc) {
            boundMiB = std::stoul(argv[++i]);
        } else if (argument == "endless") {
            counts.emplace_back();
        } else {
            counts.emplace_back(std::stoi(argument));
        }
    }
    if (counts.empty()) {
        counts = {5000, 20000, std::nullopt};
    }
    int failures = 0;
    for (const auto count : counts) {
        const std::size_t bound = boundMiB ? *boundMiB << 20
                                  : count  ? std::size_t{4} << 30
                                           : assignment::kDefaultMaxAnswerBytes;
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            return 1;
        }
        const pid_t server = ::fork();
        if (server == 0) {
            ::close(pipeEnds[0]);
            serve(count, chunked, bound, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        char portText[64] = {};
        std::size_t got = 0;
        while (got < sizeof portText - 1) {
            const auto n = ::read(pipeEnds[0], portText + got, sizeof portText - 1 - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        ::close(pipeEnds[0]);
        int port = 0;
        long answerBytes = 0;
        if (std::sscanf(portText, "%d %ld", &port, &answerBytes) != 2) {
            return 1;
        }
        std::fflush(stdout);
        const pid_t client = ::fork();
        if (client == 0) {
            call(port, count ? std::optional<long>(answerBytes) : std::nullopt, bound);
        }
        failures += waitFor(client);
        failures += waitFor(server);
    }
    return failures == 0 ? 0 : 1;
}
