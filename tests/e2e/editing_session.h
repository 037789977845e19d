// What the end-to-end tests of line editing share: a session on a terminal with the editor on,
// typing only once the editor waits for keys, and the keys they type.
#pragma once

#include "child_process.h"
#include "expected_texts.h"
#include "sessions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

inline const std::string left = "\x1b[D";
inline const std::string right = "\x1b[C";
inline const std::string up = "\x1b[A";
inline const std::string backspace = "\x7f";
inline const std::string ctrlE = "\x05";

// Whether standard error holds only the program's own warnings, a line each: keys typed as
// tests type them are often no numbers. Nothing else, libedit's own words above all, may show.
inline bool onlyWarnings(std::string_view err)
{
    while (!err.empty()) {
        const std::size_t end = err.find('\n');
        if (end == std::string_view::npos || !err.starts_with("symtab: warning: ")) {
            return false;
        }
        err.remove_prefix(end + 1);
    }
    return true;
}

// A session with line editing on, typing only once the editor is waiting for keys.
class EditingSession {
public:
    // A UTF-8 locale unless `locale` names another, whatever the test's own environment is.
    explicit EditingSession(const std::string& locale = "C.UTF-8", Spawn spawn = {})
        : child(withEditing(std::move(spawn), locale))
    {
        child.readUntilContaining(onTerminal(banner) + keyPrompt);
        child.awaitRawMode();
    }

    // Types `keys` and waits for `answer` and the next key prompt after it. The keys are
    // typed from a thread, as the editor's echo of a long line must be read while it comes.
    void type(const std::string& keys, const std::string& answer)
    {
        child.awaitRawMode();
        std::thread typist([this, &keys] { child.send(keys); });
        child.readUntilContaining(onTerminal(answer) + keyPrompt, std::chrono::seconds(60));
        typist.join();
    }

    // Types `keys` and waits until the editor has taken them and waits for more.
    void typeAndAwaitTaken(const std::string& keys)
    {
        child.awaitRawMode();
        const long before = child.readCalls();
        child.send(keys);
        child.awaitReadPast(before);
    }

    // Types `keys` all at once, with Ctrl-D after them, and waits for the run to end.
    Finished typeAheadAndEnd(const std::string& keys)
    {
        std::thread typist([this, keys] { child.send(keys + "\x04"); });
        Finished run = child.wait(std::chrono::seconds(120));
        typist.join();
        return run;
    }

    Child child;

private:
    static Spawn withEditing(Spawn spawn, const std::string& locale)
    {
        spawn.channel = Channel::editing;
        spawn.env.push_back("LC_ALL=" + locale);
        spawn.errorsApart = true;
        return spawn;
    }
};

// Skips where the program was built without libedit.
class EditingTest : public ::testing::Test {
protected:
    void SetUp() override { SKIP_WITHOUT_LINE_EDITING(); }
};

// Keys k000 to k(count - 1), each `tail` long after its number, inserted in one line; returns
// the last command's listing once it is shown.
inline std::string insertKeys(EditingSession& session, int count, const std::string& tail = "")
{
    std::string keys;
    std::string listing = "\n";
    for (int i = 0; i < count; ++i) {
        const std::string key =
            "k" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + tail;
        keys += key + " 1 ";
        listing.insert(0, key + ":1, ");
    }
    session.type("\x1b[200~" + keys + "\r\x1b[201~", listing);
    return listing;
}
