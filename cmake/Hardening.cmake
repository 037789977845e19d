# The optimised builds hardened as Debian builds its packages: fortified functions, a stack
# protector, a position-independent executable, and relocations read-only and bound at start.
# Not with the sanitizers, whose runtime replaces the fortified functions.
include(CheckPIESupported)
check_pie_supported()

add_library(symtab_hardening INTERFACE)
if(NOT SYMTAB_SANITIZE)
    set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
    target_compile_definitions(symtab_hardening INTERFACE $<${optimised}:_FORTIFY_SOURCE=2>)
    target_compile_options(symtab_hardening INTERFACE $<${optimised}:-fstack-protector-strong>)
    target_link_options(symtab_hardening INTERFACE $<${optimised}:LINKER:-z,relro,-z,now>)
endif()
