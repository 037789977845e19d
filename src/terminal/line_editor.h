// Input typed at a terminal through libedit: editing, history in memory, key completion.
#pragma once

#include "fd_in_buf.h"
#include "fd_out_buf.h"

#include <memory>
#include <string>

class SymbolTable;
struct EditorState;

// True when line editing should be used: standard input and output are both terminals, TERM
// is set, not empty and not "dumb", and libedit could be loaded; when it could not, standard
// error says why. A TERM the terminal database does not know is set to a stand-in it knows.
bool lineEditingWanted();

// Lines read through libedit. At each refill the unfinished last line of pending output, a
// prompt, becomes the editor's prompt instead of being written; the rest is written first.
class LineEditorInBuf : public InputBuf {
public:
    explicit LineEditorInBuf(FdOutBuf& out);
    ~LineEditorInBuf() override;

    LineEditorInBuf(const LineEditorInBuf&) = delete;
    LineEditorInBuf& operator=(const LineEditorInBuf&) = delete;

    // False when libedit could not take the terminal; then it must not be used.
    bool ready() const noexcept;

    // Tab completes from this table's keys; none while it is null.
    void completeFrom(const SymbolTable* table) noexcept;

    // Puts the terminal back as it was found, once: the errno of a failure to set its modes,
    // or 0. Also done on destruction.
    int restoreTerminal() noexcept;

protected:
    int_type refill() override;

private:
    FdOutBuf& out;
    std::unique_ptr<EditorState> editor;
    bool editorReady = false;
    std::string line;
};
