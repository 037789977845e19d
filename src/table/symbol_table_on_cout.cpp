// The table with no stream of its own, on std::cout. A file of its own: the program always
// names its stream, and so links nothing that starts the standard library's streams.
#include "symbol_table.h"

#include <iostream>

namespace symtab {

SymbolTable::SymbolTable() : SymbolTable(std::cout) {}

}  // namespace symtab
