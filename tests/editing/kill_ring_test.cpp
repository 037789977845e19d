// What Ctrl-Y and Alt-y put back, without a terminal: kills joined, gone round, and replaced.
#include "kill_ring.h"
#include "line_edits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KillRing, KillsInARowJoinAsTheTextStood)
{
    KillRing ring;
    EXPECT_EQ(ring.yank(), L"") << "nothing killed yet";
    // "one two three", Ctrl-W twice: "three", then "two " in front of it.
    ring.add(L"three", true, false);
    ring.add(L"two ", true, true);
    EXPECT_EQ(ring.yank(), L"two three");
    // Alt-d twice, forward: each after the one before.
    ring.add(L"ab", false, false);
    ring.add(L" cd", false, true);
    EXPECT_EQ(ring.yank(), L"ab cd");
}

TEST(KillRing, AltYGoesBackThroughTheKillsAndRoundAgain)
{
    KillRing ring;
    for (const wchar_t* text : {L"first", L"second", L"third"}) {
        ring.add(text, true, false);
    }
    EXPECT_EQ(ring.yankPop(), L"second");
    EXPECT_EQ(ring.yankPop(), L"first");
    EXPECT_EQ(ring.yankPop(), L"third");
    EXPECT_EQ(ring.yankPop(), L"second");
    EXPECT_EQ(ring.yank(), L"second") << "Ctrl-Y puts back where Alt-y went";
    ring.add(L"fourth", false, false);
    EXPECT_EQ(ring.yank(), L"fourth") << "a new kill is the newest again";
}

TEST(KillRing, KeepsTheLastTenKills)
{
    KillRing ring;
    for (int i = 0; i < 12; ++i) {
        ring.add(std::to_wstring(i), true, false);
    }
    std::wstring seen = ring.yank();
    for (std::size_t i = 1; i < KillRing::kept; ++i) {
        seen += L" " + ring.yankPop();
    }
    EXPECT_EQ(seen, L"11 10 9 8 7 6 5 4 3 2");
    EXPECT_EQ(ring.yankPop(), L"11") << "round again, past the oldest kept";
}

TEST(KillRing, WhatWasPutBackIsReplacedWhereItStands)
{
    // "k" and a yank of "ab" before " x": Alt-y puts "first" in its place.
    EXPECT_EQ(replaceBeforeCursor({L"kab x", 3}, 2, L"first"), (LinePlace{L"kfirst x", 6}));
    EXPECT_EQ(replaceBeforeCursor({L"k2", 2}, 1, L"7"), (LinePlace{L"k7", 2}));
    EXPECT_EQ(replaceBeforeCursor({L"ab", 1}, 5, L"z"), (LinePlace{L"zb", 1})) << "no further than the start";
}

}  // namespace
