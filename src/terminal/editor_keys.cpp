// Key bindings over libedit's emacs map: one table, and the generated function-key sequences.
#include "editor_keys.h"

#include "editor_library.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

struct Binding {
    std::wstring_view keys;
    const wchar_t* function;
};

// The fixed bindings. Functions named symtab-* are the editor's own.
constexpr Binding fixedBindings[] = {
    {L"^I", L"symtab-complete"},
    {L"^@", L"em-set-mark"},
    {L"^R", L"symtab-search-older"},
    {L"^S", L"symtab-search-newer"},
    {L"^D", L"symtab-eof-or-delete"},
    // readline's kills, which Ctrl-Y puts back, and its word keys, which stop at punctuation;
    // Ctrl-W goes back to whitespace.
    {L"^U", L"symtab-kill-to-start"},
    {L"^K", L"symtab-kill-to-end"},
    {L"^W", L"symtab-kill-back-to-space"},
    {L"^Y", L"symtab-yank"},
    {L"\033y", L"symtab-yank-pop"},
    {L"\033d", L"symtab-kill-word-after"},
    {L"\033^?", L"symtab-kill-word-before"},
    {L"\033^H", L"symtab-kill-word-before"},
    {L"\033b", L"symtab-word-back"},
    {L"\033f", L"symtab-word-forward"},
    {L"\033t", L"symtab-transpose-words"},
    {L"\033.", L"symtab-last-word"},
    // The history, walked with the line being edited kept whole (libedit keeps 1,024
    // characters of it, and Down at the edited line brings back an older one).
    {L"^P", L"symtab-history-older"},
    {L"^N", L"symtab-history-newer"},
    {L"\033[A", L"symtab-history-older"},
    {L"\033[B", L"symtab-history-newer"},
    {L"\033OA", L"symtab-history-older"},
    {L"\033OB", L"symtab-history-newer"},
    {L"\033<", L"symtab-history-first"},
    {L"\033>", L"symtab-history-last"},
    {L"^_", L"symtab-undo"},
    {L"^X^U", L"symtab-undo"},
    {L"\033[200~", L"symtab-paste"},  // the start of a bracketed paste
    // Home, End and Delete as the common terminals send them.
    {L"\033[H", L"ed-move-to-beg"},
    {L"\033OH", L"ed-move-to-beg"},
    {L"\033[1~", L"ed-move-to-beg"},
    {L"\033[7~", L"ed-move-to-beg"},
    {L"\033[F", L"ed-move-to-end"},
    {L"\033OF", L"ed-move-to-end"},
    {L"\033[4~", L"ed-move-to-end"},
    {L"\033[8~", L"ed-move-to-end"},
    {L"\033[3~", L"ed-delete-next-char"},
    {L"\033[1;5C", L"symtab-word-forward"},  // Ctrl-Right and Ctrl-Left, as xterm and rxvt
    {L"\033[1;5D", L"symtab-word-back"},     // send them
    {L"\033Oc", L"symtab-word-forward"},
    {L"\033Od", L"symtab-word-back"},
    // Keys that would open libedit's ':' command line, which throws the typed line away.
    {L"\033x", L"symtab-ignore"},
    {L"\033X", L"symtab-ignore"},
};

// Binds `keys`, written as libedit's bind command reads them: "^X" is Ctrl-X.
bool bind(EditLine* el, std::wstring_view keys, const wchar_t* function)
{
    const std::wstring sequence(keys);
    return editorLibrary().el_wset(el, EL_BIND, sequence.c_str(), function,
                                   static_cast<wchar_t*>(nullptr)) == 0;
}

// Binds the exact characters of `keys`, in which a '^' or a '\\' is itself.
bool bindExactly(EditLine* el, std::wstring_view keys, const wchar_t* function)
{
    std::wstring escaped;
    for (const wchar_t c : keys) {
        if (c == L'^' || c == L'\\') {
            escaped.push_back(L'\\');
        }
        escaped.push_back(c);
    }
    return bind(el, escaped, function);
}

void addWithModifiers(std::vector<std::wstring>& keys, const std::wstring& before,
                      const std::wstring& after)
{
    for (int modifier = 2; modifier <= 8; ++modifier) {
        keys.push_back(before + std::to_wstring(modifier) + after);
    }
}

}  // namespace

std::vector<std::wstring> ignoredKeys()
{
    const std::wstring csi = L"\033[";
    std::vector<std::wstring> keys;
    // VT220 keys, ESC [ code ~: Insert, Delete, Page Up and Down, F1 to F20, Menu; with
    // xterm's modifiers (;2 to ;8) and rxvt's ($ for Shift, ^ for Ctrl, @ for both).
    for (const int code : {2, 3, 5, 6, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24, 25, 26,
                           28, 29, 31, 32, 33, 34}) {
        const std::wstring number = csi + std::to_wstring(code);
        if (code != 3) {
            keys.push_back(number + L"~");  // Delete deletes
        }
        addWithModifiers(keys, number + L";", L"~");
        for (const wchar_t suffix : std::wstring_view(L"$^@")) {
            keys.push_back(number + suffix);
        }
    }
    // xterm's modified arrows, Home, End and F1 to F4, ESC [ 1 ; m key; Ctrl-Left and
    // Ctrl-Right move by words instead.
    for (const wchar_t key : std::wstring_view(L"ABCDHFPQRS")) {
        for (int modifier = 2; modifier <= 8; ++modifier) {
            if (modifier != 5 || (key != L'C' && key != L'D')) {
                keys.push_back(csi + L"1;" + std::to_wstring(modifier) + key);
            }
        }
    }
    // F1 to F4 as SS3, plain and with a modifier (ESC O 2 P); rxvt's Shift-arrows.
    for (const wchar_t key : std::wstring_view(L"PQRS")) {
        keys.push_back(std::wstring(L"\033O") + key);
        addWithModifiers(keys, L"\033O", std::wstring(1, key));
    }
    for (const wchar_t key : std::wstring_view(L"abcd")) {
        keys.push_back(csi + key);
    }
    // The Linux console's F1 to F5, ESC [ [ A to E.
    for (const wchar_t key : std::wstring_view(L"ABCDE")) {
        keys.push_back(csi + L"[" + key);
    }
    // Alt and an arrow, Home or End, where a terminal sends Escape and then the key.
    for (const wchar_t key : std::wstring_view(L"ABCDHF")) {
        keys.push_back(L"\033" + csi + key);
        keys.push_back(std::wstring(L"\033\033O") + key);
    }
    keys.push_back(csi + L"Z");  // Shift-Tab
    return keys;
}

bool bindEditorKeys(EditLine* el, std::span<const AddedFunction> functions,
                    const std::vector<std::wstring>& terminalKeys)
{
    for (const AddedFunction& function : functions) {
        const EditorLibrary& edit = editorLibrary();
        if (edit.el_wset(el, EL_ADDFN, function.name, function.help, function.function) != 0) {
            return false;  // binding to a function that is not there would crash
        }
    }
    // libedit takes the first bytes of an escape sequence it does not know as a prefix and
    // types the rest into the line, so every key terminals commonly send, and every key the
    // terminal database names for this terminal, does nothing unless bound below.
    bool bound = true;
    for (const std::vector<std::wstring>& keys : {ignoredKeys(), terminalKeys}) {
        for (const std::wstring& key : keys) {
            bound = bindExactly(el, key, L"symtab-ignore") && bound;
        }
    }
    for (const Binding& binding : fixedBindings) {
        bound = bind(el, binding.keys, binding.function) && bound;
    }
    // libedit's emacs map gives the characters U+0080 to U+009F to Meta keys, as if they were
    // the bytes of an 8-bit locale; typed, they are text like any other.
    for (wchar_t c = 0x80; c <= 0x9F; ++c) {
        bound = bindExactly(el, std::wstring(1, c), L"ed-insert") && bound;
    }
    return bound;
}
