// Loading libedit and the terminal library by their shared-object names, at the first run
// that edits; the names are the ones the build found.
#include "editor_library.h"

#include <dlfcn.h>

namespace {

EditorLibrary loaded{};

// The loader's reason for the failure just now, or `what` where it gives none.
std::string loaderReason(const char* what)
{
    const char* reason = ::dlerror();
    return reason != nullptr ? reason : what;
}

// Finds `name` in `library`, or says why not.
template <typename Function>
bool find(void* library, const char* name, Function& function, std::string& why)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (function == nullptr) {
        why = loaderReason(name);
        return false;
    }
    return true;
}

// Opens a library for good: it stays loaded until the process ends.
void* open(const char* soname, std::string& why)
{
    void* const library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        why = loaderReason(soname);
    }
    return library;
}

bool loadAll(std::string& why)
{
    void* const edit = open(SYMTAB_LIBEDIT_SONAME, why);
    void* const tinfo = edit == nullptr ? nullptr : open(SYMTAB_TINFO_SONAME, why);
    if (tinfo == nullptr) {
        return false;
    }
    EditorLibrary& l = loaded;
    return find(edit, "el_init", l.el_init, why) && find(edit, "el_end", l.el_end, why) &&
           find(edit, "el_wset", l.el_wset, why) && find(edit, "el_wget", l.el_wget, why) &&
           find(edit, "el_wgets", l.el_wgets, why) && find(edit, "el_wline", l.el_wline, why) &&
           find(edit, "el_winsertstr", l.el_winsertstr, why) &&
           find(edit, "el_deletestr", l.el_deletestr, why) &&
           find(edit, "el_cursor", l.el_cursor, why) && find(edit, "el_resize", l.el_resize, why) &&
           find(edit, "history_winit", l.history_winit, why) &&
           find(edit, "history_wend", l.history_wend, why) &&
           find(edit, "history_w", l.history_w, why) &&
           find(tinfo, "setupterm", l.setupterm, why) && find(tinfo, "tigetstr", l.tigetstr, why) &&
           find(tinfo, "set_curterm", l.set_curterm, why) &&
           find(tinfo, "del_curterm", l.del_curterm, why);
}

}  // namespace

bool loadEditorLibrary(std::string& why)
{
    static std::string failure;
    static const bool done = loadAll(failure);
    why = failure;
    return done;
}

const EditorLibrary& editorLibrary()
{
    return loaded;
}
