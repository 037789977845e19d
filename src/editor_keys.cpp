// Key bindings over libedit's emacs map: one table, and the generated function-key sequences.
#include "editor_keys.h"

#include <string>
#include <string_view>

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
    {L"^U", L"vi-kill-line-prev"},  // back to the start of the line only, as in readline
    {L"^D", L"symtab-eof-or-delete"},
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
    {L"\033[1;5C", L"em-next-word"},
    {L"\033[1;5D", L"ed-prev-word"},
    // Keys that would open libedit's ':' command line, which throws the typed line away.
    {L"\033x", L"symtab-ignore"},
    {L"\033X", L"symtab-ignore"},
};

bool bind(EditLine* el, std::wstring_view keys, const wchar_t* function)
{
    const std::wstring sequence(keys);
    return el_wset(el, EL_BIND, sequence.c_str(), function, static_cast<wchar_t*>(nullptr)) == 0;
}

// libedit takes the first bytes of an escape sequence it does not know as a prefix and types
// the rest into the line, so the keys that terminals commonly send are bound to nothing.
bool bindFunctionKeys(EditLine* el)
{
    const std::wstring csi = L"\033[";
    bool bound = true;
    for (const int code : {2, 3, 5, 6, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24}) {
        if (code != 3) {
            bound = bind(el, csi + std::to_wstring(code) + L"~", L"symtab-ignore") && bound;
        }
        for (int modifier = 2; modifier <= 8; ++modifier) {
            bound = bind(el, csi + std::to_wstring(code) + L";" + std::to_wstring(modifier) + L"~",
                         L"symtab-ignore") && bound;
        }
    }
    for (const wchar_t key : std::wstring_view(L"ABCDHFPQRS")) {
        for (int modifier = 2; modifier <= 8; ++modifier) {
            if (modifier == 5 && (key == L'C' || key == L'D')) {
                continue;  // Ctrl-Right and Ctrl-Left move by words
            }
            bound = bind(el, csi + L"1;" + std::to_wstring(modifier) + key, L"symtab-ignore") && bound;
        }
    }
    for (const wchar_t key : std::wstring_view(L"PQRS")) {
        bound = bind(el, std::wstring(L"\033O") + key, L"symtab-ignore") && bound;  // F1 to F4
    }
    return bound;
}

}  // namespace

bool bindEditorKeys(EditLine* el, const EditorFunctions& functions)
{
    struct Added {
        const wchar_t* name;
        const wchar_t* help;
        unsigned char (*function)(EditLine*, int);
    };
    const Added added[] = {
        {L"symtab-complete", L"Complete a key from the table", functions.complete},
        {L"symtab-eof-or-delete", L"End input or delete a character", functions.endOrDelete},
        {L"symtab-paste", L"Insert pasted text as typed", functions.paste},
        {L"symtab-ignore", L"Ignore a key", functions.ignore},
        {L"symtab-search-older", L"Search older lines for what is typed", functions.searchOlder},
        {L"symtab-search-newer", L"Search newer lines for what is typed", functions.searchNewer},
    };
    for (const Added& function : added) {
        if (el_wset(el, EL_ADDFN, function.name, function.help, function.function) != 0) {
            return false;  // binding to a function that is not there would crash
        }
    }
    bool bound = bindFunctionKeys(el);
    for (const Binding& binding : fixedBindings) {
        bound = bind(el, binding.keys, binding.function) && bound;
    }
    return bound;
}
