// The pager of long listings without a terminal: the keys that answer "--More--", and the rows
// each screen shows.
#include "listing_pager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

TEST(MoreAnswerTo, SpaceShowsAScreenEnterARowAndQNDeleteOrCtrlGStop)
{
    struct Case {
        wchar_t key;
        MoreAnswer answer;
    };
    const Case cases[] = {
        {L' ', MoreAnswer::page},  {L'y', MoreAnswer::page},     {L'Y', MoreAnswer::page},
        {L'\r', MoreAnswer::row},  {L'\n', MoreAnswer::row},     {L'q', MoreAnswer::stop},
        {L'Q', MoreAnswer::stop},  {L'n', MoreAnswer::stop},     {L'N', MoreAnswer::stop},
        {0x7F, MoreAnswer::stop},  {0x07, MoreAnswer::stop},     {L'x', MoreAnswer::neither},
        {L'\t', MoreAnswer::neither}, {0x1B, MoreAnswer::neither}, {0x08, MoreAnswer::neither},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moreAnswerTo(c.key), c.answer) << static_cast<int>(c.key);
    }
}

// What `next` gives at each call, with `answers` given in between.
std::vector<std::size_t> shownThrough(ListingPager& pager, const std::vector<MoreAnswer>& answers)
{
    std::vector<std::size_t> shown{pager.next()};
    for (const MoreAnswer answer : answers) {
        pager.answer(answer);
        shown.push_back(pager.next());
    }
    return shown;
}

TEST(ListingPager, ShowsAScreenLessTheQuestionsRowThenWhatEachAnswerAsks)
{
    // 50 rows on 24: 23, then one at Enter, a screen at Space, and the last three.
    ListingPager pager(std::vector<std::size_t>(50, 1), 24);
    EXPECT_EQ(shownThrough(pager, {MoreAnswer::row, MoreAnswer::neither, MoreAnswer::page,
                                   MoreAnswer::page}),
              (std::vector<std::size_t>{23, 1, 1, 23, 2}));
    EXPECT_TRUE(pager.done());
    EXPECT_EQ(pager.next(), 0u);
}

TEST(ListingPager, AListingThatFitsShowsAtOnceAndOneRowMoreDoesNot)
{
    ListingPager fits(std::vector<std::size_t>(23, 1), 24);
    EXPECT_EQ(fits.next(), 23u);
    EXPECT_TRUE(fits.done());
    ListingPager over(std::vector<std::size_t>(24, 1), 24);
    EXPECT_EQ(over.next(), 23u);
    EXPECT_FALSE(over.done());
    over.answer(MoreAnswer::row);
    EXPECT_EQ(over.next(), 1u);
    EXPECT_TRUE(over.done());
}

TEST(ListingPager, StopEndsTheListing)
{
    ListingPager pager(std::vector<std::size_t>(100, 1), 24);
    EXPECT_EQ(pager.next(), 23u);
    pager.answer(MoreAnswer::stop);
    EXPECT_TRUE(pager.done());
    EXPECT_EQ(pager.next(), 0u);
}

TEST(ListingPager, CountsTheScreenRowsOfWrappedRows)
{
    // Rows of 4 screen rows on 24: five of them fill 20, a sixth would pass 23. At Enter one
    // more, though it takes four; a row taller than the screen still shows, alone.
    ListingPager pager({4, 4, 4, 4, 4, 4, 4, 30, 1}, 24);
    EXPECT_EQ(shownThrough(pager, {MoreAnswer::row, MoreAnswer::page, MoreAnswer::page,
                                   MoreAnswer::page}),
              (std::vector<std::size_t>{5, 1, 1, 1, 1}));
    EXPECT_TRUE(pager.done());
}

TEST(ListingPager, AScreenOfOneRowOrNoneStillShowsARowAtATime)
{
    for (const std::size_t screenRows : {0u, 1u, 2u}) {
        ListingPager pager(std::vector<std::size_t>(3, 1), screenRows);
        EXPECT_EQ(shownThrough(pager, {MoreAnswer::page, MoreAnswer::page}),
                  (std::vector<std::size_t>{1, 1, 1}))
            << screenRows;
    }
}

TEST(ListingPager, AnEmptyListingIsDoneAtOnce)
{
    ListingPager pager({}, 24);
    EXPECT_TRUE(pager.done());
    EXPECT_EQ(pager.next(), 0u);
}

}  // namespace
