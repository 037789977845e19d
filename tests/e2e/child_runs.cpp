// Whole runs of the program or of a shell script around it, and the settings they are given.
#include "child_process.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

std::vector<std::string> withFaults(std::vector<std::string> faults)
{
    faults.push_back(std::string("LD_PRELOAD=") + SYMTAB_FAULT_SHIM);
    // The sanitizers' runtime wants to come first; the shim only wraps plain calls.
    const char* asan = std::getenv("ASAN_OPTIONS");
    faults.push_back(std::string("ASAN_OPTIONS=") + (asan == nullptr ? "" : asan) +
                     ":verify_asan_link_order=0");
    return faults;
}

const std::string& programPath()
{
    static const std::string path = SYMTAB_BINARY;
    return path;
}

Finished runSpawned(const Spawn& spawn, std::string_view input)
{
    Child child(spawn);
    if (!spawn.stdinFile.empty()) {
        return child.wait();
    }
    // Fed from a thread, so that a large input and a large output cannot block each other.
    std::thread feeder([&child, input] {
        child.send(input);
        child.closeInput();
    });
    Finished finished = child.wait();
    feeder.join();
    return finished;
}

Finished runProgram(std::string_view input, const std::vector<std::string>& args)
{
    return runSpawned(Spawn{.args = args}, input);
}

Spawn shellSpawn(const std::string& script, Spawn spawn)
{
    spawn.args = {"-c", script};
    spawn.underLauncher = false;
    spawn.program = "/bin/sh";
    spawn.env.push_back("SYMTAB=" + programPath());
    return spawn;
}

Finished runShell(const std::string& script, std::string_view input)
{
    return runSpawned(shellSpawn(script), input);
}

bool underLauncher()
{
    return std::getenv("SYMTAB_LAUNCHER") != nullptr;
}
