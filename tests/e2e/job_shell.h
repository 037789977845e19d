// A shell with job control at a terminal, as a user has, for the end-to-end tests of Ctrl-Z
// and fg at the line editor.
#pragma once

#include "child_process.h"
#include "editing_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// A shell with job control, as a user has: it stops the program on Ctrl-Z and resumes it. It
// is one that leaves the terminal's modes alone, as bash would reset them itself.
class JobShell {
public:
    // On a terminal `columns` wide and `rows` high, or of no size the kernel knows (0), with
    // `settings` in the environment besides (the shell's, and so the program's).
    explicit JobShell(unsigned short columns = 0, unsigned short rows = 24,
                      const std::vector<std::string>& settings = {})
        : shell(Spawn{.args = {"-i"},
                      .channel = Channel::editing,
                      .underLauncher = false,
                      .program = "/bin/dash",
                      .env = withSettings(settings),
                      .columns = columns,
                      .rows = rows})
    {
        shell.readUntilContaining("shell$ ");
        shell.send("\"$SYMTAB\"\r");
        shell.readUntilContaining(onTerminal(banner) + keyPrompt);
        shell.awaitRawMode();
    }

    // Ctrl-Z, a look at the terminal's modes from the shell, then fg until `shown` is drawn
    // again and the editor waits for keys.
    void suspendAndResume(const std::string& shown)
    {
        shell.send("\x1a");
        shell.readUntilContaining("Stopped");
        shell.readUntilContaining("shell$ ");
        shell.send("stty -a; echo end-of-$((6 * 7))\r");  // the echo of the line does not match
        const std::string modes = shell.readUntilContaining("end-of-42");
        shell.readUntilContaining("shell$ ");
        EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
        EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
        shell.send("fg\r");
        shell.readUntilContaining(shown);
        shell.awaitRawMode();
    }

    // Types `letters` a key at a time, each once the terminal shows its echo: the editor has
    // taken the one before.
    void typeSeen(std::string_view letters)
    {
        for (const char letter : letters) {
            shell.send(std::string(1, letter));
            shell.readUntilContaining(std::string(1, letter));
        }
    }

    // The program's process, the shell's only child while it runs.
    pid_t programId() const
    {
        const std::string pid = std::to_string(shell.id());
        std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
        pid_t child = -1;
        children >> child;
        return child;
    }

    // Ctrl-D to the program, then exit to the shell.
    Finished end()
    {
        shell.send("\x04");
        shell.readUntilContaining("shell$ ");
        shell.send("exit\r");
        return shell.wait(std::chrono::seconds(60));
    }

    Child shell;

private:
    static std::vector<std::string> withSettings(std::vector<std::string> settings)
    {
        settings.insert(settings.begin(),
                        {"PS1=shell$ ", "SYMTAB=" + programPath(), "LC_ALL=C.UTF-8"});
        return settings;
    }
};
