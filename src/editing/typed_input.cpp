// Typed bytes read, decoded and queued for the line editor.
#include "typed_input.h"

#include <utility>

// Hands out characters from replay first, then from decoded, which is filled from the bytes in
// pending; read is called only when those are used up. The reason reading stopped is kept in
// ended, and any but an interrupt keeps nextByte() from reading again.
TypedInput::TypedInput(Read read_, Ready ready_)
    : read(std::move(read_)), ready(std::move(ready_))
{
}

bool TypedInput::nextByte(char& byte)
{
    if (pendingAt == pendingEnd) {
        if (ended != End::none) {
            return false;
        }
        int reason = 0;
        const long got = read(pending, sizeof pending, reason);
        if (got < 0 && reason == interrupted) {
            ended = End::interrupt;
            return false;
        }
        if (got <= 0) {
            error = got < 0 ? reason : 0;
            ended = got == 0 ? End::input : error == 0 ? End::stop : End::failure;
            return false;
        }
        pendingAt = 0;
        pendingEnd = static_cast<std::size_t>(got);
    }
    byte = pending[pendingAt++];
    return true;
}

bool TypedInput::next(wchar_t& c)
{
    if (ended == End::interrupt) {
        ended = End::none;
    }
    if (replayAt < replay.size()) {
        c = replay[replayAt++];
        return true;
    }
    // A byte may complete no character or yield several, so this feeds bytes until there is one to
    // hand out.
    while (decodedAt == decoded.size()) {
        decoded.clear();
        decodedAt = 0;
        char byte = 0;
        if (nextByte(byte)) {
            decoder.feed(byte, decoded);
            continue;
        }
        if (ended == End::interrupt) {
            return false;  // a sequence begun stays pending for the bytes that follow
        }
        decoder.finish(decoded);
        if (decoded.empty()) {
            return false;
        }
    }
    c = decoded[decodedAt++];
    return true;
}

void TypedInput::handOverFirst(std::wstring_view characters)
{
    // Characters already taken go first: with "abc" and replayAt at 1, handing over "x" leaves
    // "xbc".
    replay.erase(0, replayAt);
    replayAt = 0;
    replay.insert(0, characters);
}

bool TypedInput::moreTypedNow()
{
    if (replayAt < replay.size() || decodedAt < decoded.size() || pendingAt < pendingEnd) {
        return true;
    }
    // After an interrupt more can still come, as next() clears it.
    return (ended == End::none || ended == End::interrupt) && ready();
}
