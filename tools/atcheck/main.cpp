// atcheck: one poll of the assignment service from the command line.
//
// Exit status: 0 when the service answered (or --help printed the usage), 1 on any failure
// (its message on stderr), 2 when the call ended without an answer object.
#include "assignment_api/AssignmentPortType.h"
#include "assignment_api/HTTPRIO.h"
#include "claimcheck/PendingText.h"
#include "platform/core/Errors.h"
#include "tools/atcheck/AtcheckOptions.h"
#include "tools/atcheck/RecordJson.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

void printResponse(const assignment::GetPendingAssignmentsResponse& response, bool json) {
    if (json) {
        std::string out = "[";
        for (std::size_t i = 0; i < response.assignment.size(); ++i) {
            out += (i == 0 ? "" : ",") + atcheck::toJson(response.assignment[i]);
        }
        std::cout << out << "]\n";
        return;
    }
    const std::size_t count = response.assignment.size();
    std::cout << count << '\n';
    if (count > 0) {
        std::cout << claimcheck::PendingText(count) << '\n';
    }
}

// The folder of this executable: where the shared settings of the tray program are installed
// beside it.
std::filesystem::path programFolder(const char* argv0) {
    std::error_code failed;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed) {
        return self.parent_path();
    }
    return std::filesystem::absolute(argv0, failed).parent_path();
}

int run(const atcheck::Options& options) {
    assignment::THTTPRIO client;
    client.Settings().extraCaFile = options.caFile;
    if (options.maxAnswerMiB) {
        client.Settings().maxAnswerBytes = *options.maxAnswerMiB << 20;
    }
    client.SetUserName(options.user);
    client.SetPassword(options.password);
    client.SetURL(options.url);

    const assignment::GetPendingAssignmentsRequest request;
    const auto response = assignment::GetAssignmentPortType(client)->GetPendingAssignments(request);
    if (!response) {
        std::cerr << "atcheck: the service answered without a response object\n";
        return 2;
    }
    printResponse(*response, options.json);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        auto options = atcheck::parseArguments(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::cout << atcheck::usage();
            return 0;
        }
        atcheck::readPassword(options, std::cin);
        options.programFolder = programFolder(argv[0]);
        atcheck::fillFromSettings(options);
        atcheck::requireService(options);
        return run(options);
    } catch (const atcheck::UsageError& error) {
        std::cerr << "atcheck: " << error.message << '\n' << atcheck::usage();
        return 2;
    } catch (const platform::Exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
}
