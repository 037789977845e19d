// Key completion over a list of keys.
#include "key_completion.h"

#include "token_rule.h"

#include <algorithm>

std::string_view wordBeforeCursor(std::string_view beforeCursor)
{
    std::size_t start = beforeCursor.size();
    while (start > 0 && !isTokenSpace(beforeCursor[start - 1])) {
        --start;
    }
    return beforeCursor.substr(start);
}

namespace {

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that `lead` begins; 1 for a byte that begins none.
std::size_t sequenceLength(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    return byte >= 0xF5 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 1;
}

}  // namespace

std::size_t characterStart(std::string_view text, std::size_t at)
{
    std::size_t lead = at;
    while (lead > 0 && at - lead < 3 && isContinuation(text[lead - 1])) {
        --lead;
    }
    if (lead == 0 || at >= text.size() || !isContinuation(text[at])) {
        return at;  // nothing before it, or what follows begins a character of its own
    }
    --lead;
    const std::size_t length = sequenceLength(text[lead]);
    if (lead + length <= at || lead + length > text.size()) {
        return at;  // ends before `at`, or is never finished: its bytes stand alone
    }
    for (std::size_t i = lead + 1; i < lead + length; ++i) {
        if (!isContinuation(text[i])) {
            return at;
        }
    }
    return lead;
}

Completion completeWord(std::string_view word, const std::vector<std::string_view>& keys)
{
    Completion completion;
    for (const std::string_view key : keys) {
        if (key.starts_with(word) && key.find('\0') == std::string_view::npos) {
            completion.candidates.push_back(key);
        }
    }
    if (completion.candidates.empty()) {
        return completion;
    }
    std::string_view common = completion.candidates.front();
    for (const std::string_view key : completion.candidates) {
        std::size_t same = 0;
        while (same < common.size() && same < key.size() && common[same] == key[same]) {
            ++same;
        }
        common = common.substr(0, same);
    }
    // Not into the middle of a character of any of them. The word itself may end inside one
    // (its bytes were typed one by one), and the shared part is then never cut back below it.
    std::size_t end = common.size();
    for (const std::string_view key : completion.candidates) {
        end = std::min(end, characterStart(key, common.size()));
    }
    end = std::max(end, word.size());
    completion.addition = std::string(common.substr(word.size(), end - word.size()));
    if (completion.candidates.size() == 1) {
        completion.addition += ' ';
    }
    return completion;
}

TabEdit placeCompletion(std::string_view addition, std::string_view afterCursor)
{
    const bool insideAWord = !afterCursor.empty() && !isTokenSpace(afterCursor.front());
    if (insideAWord && addition.ends_with(' ')) {
        addition.remove_suffix(1);
    }
    std::size_t skip = 0;
    while (skip < addition.size() && skip < afterCursor.size() && addition[skip] == afterCursor[skip]) {
        ++skip;
    }
    // Not into the middle of a character: a skip ends where a character does.
    skip = std::min(characterStart(addition, skip), characterStart(afterCursor, skip));
    return {skip, std::string(addition.substr(skip))};
}

TabPresses::Action TabPresses::press(const Completion& completion, const Place& now)
{
    if (completion.candidates.empty()) {
        return Action::bell;
    }
    if (!completion.addition.empty()) {
        return Action::insert;
    }
    if (listingPlace == now) {
        return Action::list;
    }
    listingPlace = now;  // the next Tab here lists
    return Action::bell;
}

void TabPresses::inserted(const Completion& completion, const Place& after)
{
    listingPlace.reset();
    if (completion.candidates.size() > 1) {
        listingPlace = after;
    }
}

void TabPresses::keyTaken(wchar_t c)
{
    if (c != L'\t') {
        listingPlace.reset();
    }
}

std::string listingQuestion(std::size_t count)
{
    return "Display all " + std::to_string(count) + " possibilities? (y or n)";
}

Answer answerTo(wchar_t c)
{
    if (c == L'y' || c == L'Y' || c == L' ') {
        return Answer::yes;
    }
    if (c == L'n' || c == L'N' || c == 0x7F || c == 0x07) {  // and Delete, and Ctrl-G
        return Answer::no;
    }
    return Answer::neither;
}

std::string candidateListing(std::vector<std::string_view> candidates, std::size_t screenWidth,
                             std::size_t (*widthOf)(std::string_view))
{
    std::ranges::sort(candidates);  // string_view compares as unsigned bytes
    std::vector<std::size_t> widths;
    std::size_t widest = 0;
    for (const std::string_view key : candidates) {
        widths.push_back(widthOf(key));
        widest = std::max(widest, widths.back());
    }
    const std::size_t columnWidth = widest + 2;
    const std::size_t columns = std::max<std::size_t>(1, screenWidth / columnWidth);
    const std::size_t rows = (candidates.size() + columns - 1) / columns;
    std::string listing;
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t at = row; at < candidates.size(); at += rows) {
            if (at != row) {
                listing.append(columnWidth - widths[at - rows], ' ');
            }
            listing.append(candidates[at]);
        }
        listing.push_back('\n');
    }
    return listing;
}
