// Writers shared by the table and the console, so that all output takes one path.
#pragma once

#include "decimal.h"
#include "key_bytes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ios>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

// Straight to the stream buffer: the pieces are many and small, and the ostream's sentry
// around each would cost more than the copy. A short write still marks the stream failed.
inline void writeText(std::ostream& out, std::string_view text)
{
    const auto size = static_cast<std::streamsize>(text.size());
    if (out.rdbuf()->sputn(text.data(), size) != size) {
        out.setstate(std::ios_base::badbit);
    }
}

// Hands `pieces` to the stream buffer as one line, put together first, in one call instead
// of one per piece; a line too long for the room goes piece by piece.
inline void writeLine(std::ostream& out, std::initializer_list<std::string_view> pieces)
{
    constexpr std::size_t room = 128;
    std::size_t size = 0;
    for (const std::string_view piece : pieces) {
        size += piece.size();
    }
    if (size > room) {
        for (const std::string_view piece : pieces) {
            writeText(out, piece);
        }
        return;
    }
    char line[room];
    char* at = line;
    for (const std::string_view piece : pieces) {
        at = copyBytes(at, piece);
    }
    writeText(out, {line, size});
}

// A report line about a key: `lead`, the key, `link`, the number, then a newline.
inline void writeReport(std::ostream& out, std::string_view lead, std::string_view key,
                        std::string_view link, std::int32_t number)
{
    char digits[maxDecimalSize];
    const auto size = static_cast<std::size_t>(writeDecimal(digits, number) - digits);
    writeLine(out, {lead, key, link, {digits, size}, "\n"});
}

// A report line about a key with no number: `lead`, the key, then `tail` with its newline.
inline void writeReport(std::ostream& out, std::string_view lead, std::string_view key,
                        std::string_view tail)
{
    writeLine(out, {lead, key, tail});
}

// A stream buffer that lends its own storage, so that a writer can format into it in place.
class DirectOutput {
public:
    struct Room {
        char* begin;
        char* end;
    };
    // Room for at least `size` bytes, or none (both null) when the buffer cannot lend that
    // much: more than it holds, or its output has failed.
    virtual Room reserve(std::size_t size) = 0;
    // The bytes from the room's beginning up to `end` are output; the rest of it is not.
    virtual void commit(char* end) = 0;

protected:
    ~DirectOutput() = default;
};

// Where listings go: a stream, and its buffer when that lends its storage. Found out once, not
// for every listing, as the search through the buffer's type costs more than a short listing.
class ListingTarget {
public:
    explicit ListingTarget(std::ostream& out_)
        : out(out_), buffer(out_.rdbuf()), direct(dynamic_cast<DirectOutput*>(buffer))
    {
    }

    std::ostream& stream() const noexcept { return out; }
    // The lender, if the stream still has the buffer it had; else looked up afresh.
    DirectOutput* lender() const
    {
        std::streambuf* const now = out.rdbuf();
        return now == buffer ? direct : dynamic_cast<DirectOutput*>(now);
    }

    // Where a listing is staged when the stream lends no storage. It is kept here, apart from
    // the writer: a writer whose address is never taken keeps its place in the line in a
    // register, and the bytes it stores cannot be taken for a change to that place.
    using Staging = std::array<char, 16384>;
    Staging& staging() const noexcept { return chunk; }

private:
    std::ostream& out;
    std::streambuf* const buffer;
    DirectOutput* const direct;
    mutable Staging chunk;
};

// Writes a listing line entry by entry: in place when the stream's buffer lends its storage,
// otherwise staged in the target's chunk and handed over a chunk at a time. Either way there
// is one check for room per entry.
class ListingWriter {
public:
    explicit ListingWriter(const ListingTarget& target)
        : out(target.stream()), direct(target.lender()), chunk(target.staging())
    {
    }
    ListingWriter(const ListingWriter&) = delete;
    ListingWriter& operator=(const ListingWriter&) = delete;

    // `key`, ":", `value` and ", ".
    void entry(const std::string& key, std::int32_t value)
    {
        const std::size_t size = key.size() + entryRoom;
        if (static_cast<std::size_t>(end - at) < size && !makeRoom(size)) {
            entryThroughStream(key, value);
            return;
        }
        if (key.size() >= shortKey - entryRoom && key.size() <= shortKey) {
            // One move of a fixed size, with no branch on the length. A string's storage holds
            // its capacity and a terminator, and its capacity is never below 15 (a test checks
            // that), so 16 bytes can be read. From 2 bytes of key on, they stay inside the
            // entry's room, and the tail overwrites what is not key.
            std::memcpy(at, key.data(), shortKey);
            at = writeTail(at + key.size(), value);
            return;
        }
        at = writeTail(copyBytes(at, key), value);
    }

    // Ends the line and hands everything over.
    void finish()
    {
        if (end - at < 1 && !makeRoom(1)) {
            writeText(out, "\n");
            return;
        }
        *at++ = '\n';
        handOver();
    }

private:
    // Everything of an entry but its key: ":", the longest number, ", ".
    static constexpr std::size_t entryRoom = 1 + maxDecimalSize + 2;
    // Keys up to this long are copied in one move of this many bytes.
    static constexpr std::size_t shortKey = 16;

    // Writes what follows an entry's key at `place`, and returns its end. The place is a
    // local: a store through a char pointer could be to `at` itself, so the compiler would
    // reload and store a member around every byte.
    static char* writeTail(char* place, std::int32_t value)
    {
        *place = ':';
        place = writeDecimal(place + 1, value);
        std::memcpy(place, ", ", 2);
        return place + 2;
    }

    void handOver()
    {
        if (at == nullptr) {
            return;
        }
        if (direct != nullptr) {
            direct->commit(at);
        } else {
            writeText(out, {chunk.data(), static_cast<std::size_t>(at - chunk.data())});
        }
        at = end = nullptr;
    }

    bool makeRoom(std::size_t size)
    {
        handOver();
        if (direct != nullptr) {
            const DirectOutput::Room room = direct->reserve(size);
            at = room.begin;
            end = room.end;
            return at != nullptr;
        }
        if (size > chunk.size()) {
            return false;
        }
        at = chunk.data();
        end = at + chunk.size();
        return true;
    }

    // An entry too long for any room: its key goes straight to the stream.
    void entryThroughStream(std::string_view key, std::int32_t value)
    {
        handOver();
        writeText(out, key);
        char tail[entryRoom];
        writeText(out, {tail, static_cast<std::size_t>(writeTail(tail, value) - tail)});
    }

    std::ostream& out;
    DirectOutput* const direct;
    char* at = nullptr;
    char* end = nullptr;
    ListingTarget::Staging& chunk;  // used only when the stream lends no storage
};
