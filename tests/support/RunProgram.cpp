/*
 * Runs a program with its three standard streams tied to files in a temporary folder, waits for it
 * to end and reads the files back into the result. Files in place of pipes mean that neither side
 * blocks on a full pipe, however much is written. The variant with a bounded address space takes
 * the same path, with /bin/sh as the program.
 */
#include "tests/support/RunProgram.h"

#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input) {
    TempDir dir;
    const auto in = dir.write("stdin", input);
    const auto out = dir / "stdout";
    const auto err = dir / "stderr";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    int status = 0;
    waitpid(pid, &status, 0);

    ProgramResult result;
    // A program ended by a signal gives 128 plus the signal's number, as shells report it: SIGKILL
    // (9) becomes 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const auto outBytes = readFile(out);
    const auto errBytes = readFile(err);
    result.out.assign(outBytes.begin(), outBytes.end());
    result.err.assign(errBytes.begin(), errBytes.end());
    return result;
}

ProgramResult runProgramInAddressSpace(std::size_t kilobytes, const std::string& program,
                                       const std::vector<std::string>& args) {
    std::vector<std::string> shellArgs{
        "-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" \"$@\"", program};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return runProgram("/bin/sh", shellArgs);
}

} // namespace testing_support
