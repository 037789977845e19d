// What the end-to-end tests of line editing share: a session on a terminal with the editor on,
// typing only once the editor waits for keys, and the keys they type.
#pragma once

#include "child_process.h"
#include "expected_texts.h"
#include "sessions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <thread>
#include <vector>

inline const std::string left = "\x1b[D";
inline const std::string right = "\x1b[C";
inline const std::string up = "\x1b[A";
inline const std::string backspace = "\x7f";
inline const std::string ctrlE = "\x05";

// Whether standard error holds only the program's own warnings, a line each: keys typed as
// tests type them are often no numbers. Nothing else may show but Readline's bell, which it
// rings there.
inline bool onlyWarnings(std::string_view err)
{
    while (!err.empty()) {
        if (err.front() == '\a') {
            err.remove_prefix(1);
            continue;
        }
        const std::size_t end = err.find('\n');
        if (end == std::string_view::npos || !err.starts_with("symtab: warning: ")) {
            return false;
        }
        err.remove_prefix(end + 1);
    }
    return true;
}

// `typed` cut into the keys a person presses, each as a terminal sends it at once: a bracketed
// paste whole, an escape sequence (CSI or SS3, or Escape and one character for Alt), a UTF-8
// character, or a byte.
inline std::vector<std::string> keysOf(std::string_view typed)
{
    std::vector<std::string> keys;
    while (!typed.empty()) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(typed[0]);
        if (typed.starts_with("\x1b[200~")) {
            const std::size_t end = typed.find("\x1b[201~");
            length = end == std::string_view::npos ? typed.size() : end + 6;
        } else if (lead == 0x1b && typed.size() > 1 && (typed[1] == '[' || typed[1] == 'O')) {
            length = typed.starts_with("\x1b[[") ? 3 : 2;  // the Linux console's F1 to F5
            while (length < typed.size() && (typed[length] < 0x40 || typed[length] > 0x7e)) {
                ++length;  // parameters, up to the final byte
            }
            length = std::min(length + 1, typed.size());
        } else if (lead == 0x1b && typed.size() > 1) {
            length = 2;
        } else if (lead >= 0xc2 && lead <= 0xf4) {
            const std::size_t whole = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
            while (length < whole && length < typed.size() &&
                   (static_cast<unsigned char>(typed[length]) & 0xc0) == 0x80) {
                ++length;
            }
        }
        keys.emplace_back(typed.substr(0, length));
        typed.remove_prefix(length);
    }
    return keys;
}

// A session with line editing on, typing only once the editor is waiting for keys.
class EditingSession {
public:
    // A UTF-8 locale unless `locale` names another, whatever the test's own environment is.
    // Standard error is a pipe of its own unless `errorsApart` is false: then it is the
    // terminal too, and the bell that Readline rings there shows among the rest.
    explicit EditingSession(const std::string& locale = "C.UTF-8", Spawn spawn = {},
                            bool errorsApart = true)
        : child(withEditing(std::move(spawn), locale, errorsApart))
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

    // Types `typed` a key at a time, each once the editor has taken the one before, and waits
    // for `answer` and the next key prompt after the last.
    void typeKeys(std::string_view typed, const std::string& answer)
    {
        std::vector<std::string> keys = keysOf(typed);
        const std::string last = keys.empty() ? "" : keys.back();
        if (!keys.empty()) {
            keys.pop_back();
        }
        for (const std::string& key : keys) {
            typeAndAwaitTaken(key);
        }
        type(last, answer);
    }

    // Types `typed` a key at a time, each once the editor has taken the one before.
    void typeEachAndAwaitTaken(std::string_view typed)
    {
        for (const std::string& key : keysOf(typed)) {
            typeAndAwaitTaken(key);
        }
    }

    // Types `keys` and waits until the editor has taken them and waits for more.
    void typeAndAwaitTaken(const std::string& keys)
    {
        child.awaitRawMode();
        child.sendAndAwaitTaken(keys);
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
    static Spawn withEditing(Spawn spawn, const std::string& locale, bool errorsApart)
    {
        spawn.channel = Channel::editing;
        spawn.env.push_back("LC_ALL=" + locale);
        spawn.errorsApart = errorsApart;
        return spawn;
    }
};

// The two lines the search tests search: pear, then peach, which Ctrl-R finds first.
inline void enterPearThenPeach(EditingSession& session)
{
    session.typeKeys("pear 7\r", valPrompt + "Inserting key:val pear:7\npear:7, \n");
    session.typeKeys("peach 8\r", valPrompt + "Inserting key:val peach:8\npeach:8, pear:7, \n");
}

// Types Ctrl-C, once the editor has taken what came before and its echo has been read, and
// waits for what it shows. The echo is what `shown` holds before "^C": a signal key makes the
// terminal throw away the output it has not handed over yet, so an echo still on its way
// would never come.
inline void interrupt(EditingSession& session, const std::string& shown)
{
    const std::size_t mark = shown.find("^C");
    if (mark != 0 && mark != std::string::npos) {
        session.child.readUntilContaining(shown.substr(0, mark));
    }
    session.child.awaitBlockedIn(SYS_ppoll);
    session.child.send("\x03");
    session.child.readUntilContaining(mark == std::string::npos ? shown : shown.substr(mark));
}

// Skips where the program was built without Readline.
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
