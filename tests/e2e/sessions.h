// Inputs, expected outputs and step-by-step play shared by the end-to-end tests.
#pragma once

#include "child_process.h"
#include "console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// What the console writes for `input`, computed in this process through string streams: the
// program must write the same bytes through its own descriptors and buffers.
inline std::string consoleOutput(const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    symtab::runConsole(in, out, err);
    return out.str();
}

// A short fingerprint of a whole output: its size and its FNV-1a hash. The tests that take
// their expected bytes from consoleOutput() compare it with a literal one, so that a fault in
// the console or the table cannot hide in both sides of the comparison.
inline std::string digest(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    std::ostringstream text;
    text << bytes.size() << " bytes, fnv1a " << std::hex << hash;
    return text.str();
}

// Commands over `keys` keys: inserts, overwrites, deletes and look-ups, the same every time.
inline std::string bulkInput(int commands, int keys)
{
    std::string input;
    std::uint32_t state = 12345;
    const auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
    for (int i = 0; i < commands; ++i) {
        const std::uint32_t pick = next();
        input += "key" + std::to_string(pick % static_cast<std::uint32_t>(keys));
        const std::uint32_t kind = next() % 10;
        input += kind < 5 ? " " + std::to_string(static_cast<std::int32_t>(next()) - 8000000)
                 : kind < 7 ? " x" : " ?";
        input += (i % 3 == 0) ? "\n" : (i % 3 == 1) ? "\t" : " ";
    }
    return input;
}

// The digests of consoleOutput(bulkInput(N, 40)), recorded from a build whose output the
// literal transcripts and the fuzzer's own model of the console both vouch for.
inline const std::string bulk5000Digest = "2404612 bytes, fnv1a 5849ef36021c6f6c";
inline const std::string bulk20000Digest = "9776582 bytes, fnv1a 5754f1b435a39ce2";
inline const std::string bulk60000Digest = "29495590 bytes, fnv1a 591fbea675aa36b7";
inline const std::string bulk200000Digest = "98540539 bytes, fnv1a 95e9e478b1b9f702";

// A file holding `bytes`, removed when this goes out of scope.
class TempFile {
public:
    explicit TempFile(const std::string& bytes)
    {
        const int fd = ::mkstemp(path.data());
        EXPECT_GE(fd, 0);
        ::close(fd);
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ~TempFile() { ::unlink(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& name() const { return path; }

private:
    std::string path = "/tmp/symtab-test-XXXXXX";
};

// Text as a terminal shows it, with every newline turned into a carriage return and newline.
inline std::string onTerminal(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n') {
            shown += '\r';
        }
        shown += c;
    }
    return shown;
}

// One step of a session: what is typed, and exactly what the program answers.
struct Step {
    std::string typed;
    std::string answer;
};

// Types each step and waits, with a time limit, for its whole answer, echo included on a
// terminal. An answer held back in a buffer never arrives, so the step fails.
// With line editing the screen around the answer is the editor's, so only the answer is
// looked for; typing must wait for the prompt, since keys typed while the program writes
// would reach the terminal's own line handling.
inline void play(Child& child, Channel channel, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        if (!step.typed.empty()) {
            if (channel == Channel::editing) {
                child.awaitRawMode();
            }
            child.send(step.typed);
        }
        if (channel == Channel::editing) {
            child.readUntilContaining(onTerminal(step.answer));
            continue;
        }
        const bool terminal = channel == Channel::terminal;
        const std::string echo = terminal ? onTerminal(step.typed) : "";
        const std::string answer = terminal ? onTerminal(step.answer) : step.answer;
        EXPECT_EQ(child.readUntil(answer), echo + answer) << "after typing " << step.typed;
    }
}

inline std::string channelName(const ::testing::TestParamInfo<Channel>& p)
{
    switch (p.param) {
    case Channel::pipes:
        return "Pipes";
    case Channel::terminal:
        return "Terminal";
    case Channel::editing:
        return "Editing";
    }
    return "Unknown";
}

// Line editing is built in only when GNU Readline was found; its tests say so rather than pass.
inline bool lineEditingBuiltIn()
{
#if SYMTAB_LINE_EDITING
    return true;
#else
    return false;
#endif
}

#define SKIP_WITHOUT_LINE_EDITING()                                                          \
    if (!lineEditingBuiltIn()) {                                                             \
        GTEST_SKIP() << "symtab was built without Readline, so line editing is off";         \
    }
