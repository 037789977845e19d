// The rule for which typed characters only insert themselves.
#include "typed_keys.h"

bool InsertFollower::onlyInserts(wchar_t c)
{
    const State before = state;
    state = State::start;
    if (before == State::quoted) {
        state = State::start;  // whatever it is, it is the quoted character
    } else if (c == 0x16) {    // Ctrl-V quotes the next character
        state = State::quoted;
    } else if (c == L'\033' || c == 0x18) {  // Escape and Ctrl-X lead in keys of several characters
        state = State::afterLeadIn;
    } else if (before == State::afterLeadIn && !endsEscapeKey(1, c)) {
        state = State::inSequence;
    } else if (before == State::inSequence && !endsEscapeKey(2, c)) {
        state = State::inSequence;  // parameters, up to the final character
    } else if ((before == State::afterLeadIn || before == State::inCount) && c >= L'0' &&
               c <= L'9') {
        state = State::inCount;  // a count for the key after it
    }
    // Characters 0x80 to 0xFF may be bound as Meta keys, so only the others are certain.
    const bool printable = (c >= 0x20 && c < 0x7F) || c >= 0x100;
    // After a count the key is repeated that many times, and a count of 0 inserts nothing.
    return printable && before == State::start && state == State::start;
}
