// Input typed at a terminal through GNU Readline: editing, history in memory, key completion.
#pragma once

#include "console.h"
#include "fd_in_buf.h"
#include "fd_out_buf.h"

#include <string>

namespace symtab {

// Lines read through Readline. At each refill pending output is written first, and the
// unfinished last row of all written, a prompt, is the prompt Readline draws again.
class LineEditorInBuf : public InputBuf, public EditedInput {
public:
    explicit LineEditorInBuf(FdOutBuf& out);
    ~LineEditorInBuf() override;

    LineEditorInBuf(const LineEditorInBuf&) = delete;
    LineEditorInBuf& operator=(const LineEditorInBuf&) = delete;

    // False when the terminal's modes could not be taken over; then it must not be used.
    bool ready() const noexcept { return editorReady; }

    void reading(bool keyPending, const TableKeys& keys) noexcept override;
    bool tookBackCommand() noexcept override;

    // Puts the terminal back as it was found, once: the errno of a failure to set its modes,
    // or 0. Also done on destruction.
    int restoreTerminal() noexcept;

protected:
    int_type refill() override;

private:
    FdOutBuf& out;
    std::string prompt;  // the one Readline draws
    bool editorReady = false;
    bool commandTakenBack = false;
    std::string line;
};

}  // namespace symtab
