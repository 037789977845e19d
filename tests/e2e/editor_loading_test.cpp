// End-to-end tests of when the editor's libraries are loaded: only by a run that edits. A run
// whose library cannot be loaded says why and reads through the terminal's own line handling.
#include "editing_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool mapsEditorLibrary(const std::string& maps)
{
    return maps.find("/" SYMTAB_LIBEDIT_SONAME) != std::string::npos ||
           maps.find("/" SYMTAB_TINFO_SONAME) != std::string::npos;
}

TEST(EditorLibrary, IsNotLoadedByARunThatDoesNotEdit)
{
    // Over pipes, and at a terminal that asks for no editing.
    for (const Channel channel : {Channel::pipes, Channel::terminal}) {
        Child child(Spawn{.channel = channel});
        child.readUntilContaining(keyPrompt);
        child.awaitBlockedIn(SYS_ppoll);  // started, and waiting for the first key
        const std::string maps = child.mappedFiles();
        EXPECT_NE(maps.find("/libc.so"), std::string::npos) << "the maps were read";
        EXPECT_FALSE(mapsEditorLibrary(maps)) << maps;
        if (channel == Channel::pipes) {
            child.closeInput();
        } else {
            child.send("\x04");
        }
        EXPECT_TRUE(child.wait().exitedWith(0));
    }
}

TEST(EditorLibrary, IsLoadedByARunThatEditsAndEdits)
{
    SKIP_WITHOUT_LINE_EDITING();
    EditingSession session;
    const std::string maps = session.child.mappedFiles();
    EXPECT_NE(maps.find("/" SYMTAB_LIBEDIT_SONAME), std::string::npos) << maps;
    session.type("per" + left + "a" + ctrlE + " 7\r", valPrompt + "Inserting key:val pear:7\npear:7, \n");
    const Finished run = session.typeAheadAndEnd("");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    EXPECT_EQ(run.err, "");
}

TEST(EditorLibrary, ThatCannotBeLoadedLeavesTheTerminalsOwnLineHandlingAndSaysWhy)
{
    SKIP_WITHOUT_LINE_EDITING();
    // A library of the right name that is no shared object, found first by the loader.
    char folder[] = "/tmp/symtab-broken-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string broken = std::string(folder) + "/" SYMTAB_LIBEDIT_SONAME;
    std::ofstream(broken) << "not a shared object\n";
    Child child(Spawn{.channel = Channel::editing,
                      .env = {"LD_LIBRARY_PATH=" + std::string(folder)},
                      .errorsApart = true});
    child.readUntilContaining(keyPrompt);
    child.awaitBlockedIn(SYS_ppoll);
    EXPECT_EQ(child.terminalModes().c_lflag & ICANON, ICANON) << "the terminal's own line handling";
    // Typed as a whole line, which the terminal hands over at Enter.
    child.send("pear 7\n");
    child.readUntilContaining("pear:7, ");
    child.awaitBlockedIn(SYS_ppoll);
    child.send("\x04");
    const Finished run = child.wait();
    std::remove(broken.c_str());
    ::rmdir(folder);
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    EXPECT_EQ(run.out.find("\x1b[?2004h"), std::string::npos) << "no editor";
    // One line, which names the library and gives the loader's reason.
    const std::string said = "symtab: line editing off: " + broken + ": ";
    EXPECT_TRUE(run.err.starts_with(said) && run.err.size() > said.size() + 1 &&
                run.err.find('\n') == run.err.size() - 1)
        << run.err;
}

}  // namespace
