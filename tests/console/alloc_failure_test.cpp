// Failure injection: every allocation an insert makes is failed in turn, and the table and
// the console must come through each failure intact.
#include "console.h"
#include "symbol_table.h"
#include "table_walk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace symtab;

namespace {

// Counts down allocations while armed; the one that reaches zero fails.
long allocationsBeforeFailure = -1;

// A count of 1 fails the very next allocation; 3 lets two through and fails the third.
void failAllocation(long n)
{
    allocationsBeforeFailure = n;
}

// The console test below reads this -1 as the sign that the armed failure has happened.
void disarm()
{
    allocationsBeforeFailure = -1;
}

}  // namespace

void* operator new(std::size_t size)
{
    // The count is touched only while it is above zero, so unarmed allocations leave the -1 as it
    // is.
    if (allocationsBeforeFailure > 0 && --allocationsBeforeFailure == 0) {
        // Disarmed before the throw, so that handling this one failure, and the checks after it,
        // can allocate again.
        disarm();
        throw std::bad_alloc();
    }
    // malloc may return null for a size of zero, which would pass for exhausted memory, so one
    // byte is asked for instead.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

// Replaced together with the plain form: the memory came from malloc, so whichever form is called
// must hand it to free.
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

// A stream buffer that never allocates, so that only the code under test does.
class FixedBuffer : public std::streambuf {
public:
    FixedBuffer() { setp(storage, storage + sizeof storage); }
    // The copy itself allocates, so call this only while no failure is armed.
    std::string text() const { return std::string(pbase(), pptr()); }
    void clear() { setp(storage, storage + sizeof storage); }

private:
    // Text beyond these 65536 bytes is refused, as the base class's overflow() only reports
    // failure.
    char storage[1 << 16];
};


TEST(AllocationFailure, InsertLeavesTheTableUnchangedAtEveryFailingAllocation)
{
    FixedBuffer buffer;
    std::ostream log(&buffer);
    SymbolTable three(log);
    three.insertKeyVal("apple", 1);
    three.insertKeyVal("fig", 2);
    three.insertKeyVal("kiwi", 3);
    const Entries before = entriesCheckingLinks(three);
    const std::string key(40, 'n');  // too long for the string's own small buffer

    long failures = 0;
    // No upper bound is needed: n grows until the insert makes fewer than n allocations and
    // completes.
    for (long n = 1;; ++n) {
        buffer.clear();
        failAllocation(n);
        try {
            three.insertKeyVal(key, 7);
        } catch (const std::bad_alloc&) {
            ++failures;
            EXPECT_EQ(entriesCheckingLinks(three), before) << "after failing allocation " << n;
            // Expected even at n = 1, so the report has to be written before the insert's first
            // allocation.
            EXPECT_EQ(buffer.text(), "Inserting key:val " + key + ":7\n");
            EXPECT_EQ(three.getValue(key), -1);
            continue;
        }
        // The count was not used up by the insert that succeeded; left armed, it would fail an
        // allocation of the checks below.
        disarm();
        break;
    }
    EXPECT_GE(failures, 2) << "the entry and its key text are both allocated";
    // The key stands here once, so none of the failed attempts left an entry behind.
    EXPECT_EQ(entriesCheckingLinks(three).keys, (std::vector<std::string>{key, "kiwi", "fig", "apple"}));
}

TEST(AllocationFailure, ConsoleReportsAndCarriesOnOrEndsCleanly)
{
    // Each input twice: as it is, and with a key left without a value at its end, whose warning
    // must not make the run's status forget the entry that was lost.
    const std::string key(40, 'n');
    const std::string commands = "apple 1 " + key + " 2 fig 3";
    // The last listing, newest first, when the long key's, fig's or apple's entry is the one lost:
    // without apple, for example, it is fig and then the long key.
    const std::set<std::string> oneEntryLost = {key + ":2, apple:1, \n", "fig:3, apple:1, \n",
                                                "fig:3, " + key + ":2, \n"};
    struct Ending {
        std::string input;
        std::string lastPrompts;
        std::string warning;
    };
    const Ending endings[] = {
        {commands, "key? \n", ""},
        {commands + " pear", "key? val (or x, or ?) \n",
         "symtab: warning: key \"pear\" has no value at the end of input: not carried out\n"},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.input);
        bool sawEntryFailure = false;
        bool sawTokenFailure = false;
        for (long n = 1;; ++n) {
            std::istringstream in(ending.input);
            FixedBuffer outBuffer;
            FixedBuffer errBuffer;
            std::ostream out(&outBuffer);
            std::ostream err(&errBuffer);
            // Armed only now, so that the allocations of the streams set up above are not counted.
            failAllocation(n);
            const int status = runConsole(in, out, err);
            // Must be read before disarm(), which sets the same -1 whether or not an allocation
            // failed.
            const bool failed = allocationsBeforeFailure == -1;
            disarm();
            const std::string output = outBuffer.text();
            const std::string errors = errBuffer.text();
            if (!failed) {
                EXPECT_EQ(errors, ending.warning);
                EXPECT_TRUE(output.ends_with("\nfig:3, " + key + ":2, apple:1, \n" +
                                             ending.lastPrompts));
                break;
            }
            // This ending tells a failure that stops the run from a lost entry, whose message goes
            // on with ": entry not inserted".
            if (errors.ends_with("symtab: out of memory\n")) {
                sawTokenFailure = true;
                EXPECT_EQ(status, 1);
                continue;
            }
            sawEntryFailure = true;
            EXPECT_EQ(errors, "symtab: out of memory: entry not inserted\n" + ending.warning)
                << "allocation " << n;
            EXPECT_EQ(status, 1) << "the run went on, and its status says an entry was lost";
            // An assertion that leaves the test, since the subtraction below would wrap if the
            // output were shorter than the prompts.
            ASSERT_TRUE(output.ends_with("\n" + ending.lastPrompts)) << "the run did not go on";
            const std::string body = output.substr(0, output.size() - ending.lastPrompts.size());
            // The body ends in the listing's own newline, so the search starts one byte before it
            // and finds the newline that ends the previous line; the listing begins just after
            // that.
            const std::string lastListing = body.substr(body.rfind('\n', body.size() - 2) + 1);
            EXPECT_EQ(oneEntryLost.count(lastListing), 1u)
                << "allocation " << n << " left: " << lastListing;
        }
        EXPECT_TRUE(sawEntryFailure);
        EXPECT_TRUE(sawTokenFailure);
    }
}

}  // namespace
