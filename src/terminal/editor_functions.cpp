// The editor's own key functions: pasting, completing, Ctrl-D and the history search, each
// applying its part's rule to the line libedit holds.
#include "editor_functions.h"

#include "editor_library.h"
#include "editor_screen.h"
#include "editor_state.h"
#include "history_search.h"
#include "key_completion.h"
#include "line_bytes.h"
#include "listing_pager.h"
#include "paste_reader.h"
#include "symbol_table.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Waits for a key that answers `question`, which stands on the screen, ringing the bell at the
// others. The end of input, or a signal that ends the run, gives `ended`.
template <typename Reply>
Reply awaitAnswer(EditorState& state, std::string_view question, Reply (*answerOf)(wchar_t),
                  Reply ended)
{
    state.question = question;
    wchar_t c = 0;
    Reply answer = Reply::neither;
    while (answer == Reply::neither && state.input.next(c)) {
        answer = answerOf(c);
        if (answer == Reply::neither) {
            show("\a");
        }
    }
    state.question.clear();
    return answer == Reply::neither ? ended : answer;
}

// Asks on a line of its own and waits for a yes or a no.
bool userSaysYes(EditorState& state, const std::string& question)
{
    show("\n" + question);
    if (awaitAnswer(state, question, &answerTo, Answer::no) == Answer::yes) {
        return true;
    }
    show("\n");
    return false;
}

// Shows the listing's rows, laid out for a screen `width` wide, a screen at a time, with
// "--More--" on the last row of each screen until it is answered; the row it took is then
// used again.
void showPaged(EditorState& state, std::string_view listing, std::size_t width)
{
    std::vector<std::string_view> rows;
    std::vector<std::size_t> heights;
    for (std::size_t start = 0; start < listing.size();) {
        const std::size_t newline = std::min(listing.find('\n', start), listing.size());
        heights.push_back(rowsTaken(columnsShown(listing.substr(start, newline - start)), width));
        const std::size_t end = std::min(newline + 1, listing.size());
        rows.push_back(listing.substr(start, end - start));
        start = end;
    }
    ListingPager pager(std::move(heights), screenHeight());
    std::string erase(morePrompt.size() + 2, ' ');  // "--More--" blanked, between two "\r"
    erase.front() = '\r';
    erase.back() = '\r';
    std::size_t at = 0;
    while (!pager.done()) {
        std::string page;
        for (const std::size_t last = at + pager.next(); at < last; ++at) {
            page += rows[at];
        }
        show(page);
        if (pager.done()) {
            return;
        }
        show(morePrompt);
        pager.answer(awaitAnswer(state, morePrompt, &moreAnswerTo, MoreAnswer::stop));
        show(erase);
    }
}

}  // namespace

unsigned char insertPaste(EditorState& state)
{
    // A newline ends the line as Enter does, and the paste goes on on the next.
    PasteReader reader;
    wchar_t c = 0;
    while (state.input.next(c)) {
        const PasteReader::Step step = reader.take(c);
        if (step == PasteReader::Step::more) {
            continue;
        }
        state.pasteGoesOn = step == PasteReader::Step::lineEnd;
        if (state.pasteGoesOn) {
            state.input.handOverFirst(L"\r");  // Enter, through the key map, ends the line
        }
        return state.insertText(reader.takeText()) ? CC_REFRESH : CC_EOF;
    }
    state.insertText(reader.takeText(true));
    return CC_EOF;
}

unsigned char completeKey(EditorState& state)
{
    const LinePlace now = state.place();
    std::vector<std::string_view> keys;
    for (const Node* node = state.table ? state.table->first() : nullptr; node;
         node = node->next.get()) {
        keys.push_back(node->key);
    }
    const std::string before = encodeLine(std::wstring_view(now.line).substr(0, now.cursor));
    const Completion completion = completeWord(wordBeforeCursor(before), keys);
    switch (state.tabs.press(completion, now)) {
    case TabPresses::Action::bell:
        return CC_ERROR;
    case TabPresses::Action::insert: {
        const std::string after = encodeLine(std::wstring_view(now.line).substr(now.cursor));
        const TabEdit edit = placeCompletion(completion.addition, after);
        const auto skipped = decodeBytes(after.substr(0, edit.skip)).size();
        editorLibrary().el_cursor(state.el, static_cast<int>(skipped));
        if (!state.insertText(decodeBytes(edit.insert))) {
            return CC_EOF;
        }
        state.tabs.inserted(completion, state.place());
        return CC_REFRESH;
    }
    case TabPresses::Action::list:
        break;
    }
    const std::size_t count = completion.candidates.size();
    if (count > listingQuestionAbove && !userSaysYes(state, listingQuestion(count))) {
        return CC_REDISPLAY;  // the prompt and the line again, below the question
    }
    // Below the line, which is drawn again after it.
    show("\n");
    const std::size_t width = screenWidth();  // one width for the layout and the paging
    showPaged(state, candidateListing(completion.candidates, width, &columnsShown), width);
    return CC_REDISPLAY;
}

unsigned char endOrDelete(EditorState& state)
{
    // Without libedit's echo of "^D".
    const LineInfoW* info = editorLibrary().el_wline(state.el);
    if (info->buffer == info->lastchar) {
        return CC_EOF;
    }
    if (info->cursor == info->lastchar) {
        return CC_ERROR;
    }
    editorLibrary().el_cursor(state.el, 1);
    editorLibrary().el_deletestr(state.el, 1);
    return CC_REFRESH;
}

unsigned char searchHistory(EditorState& state, bool older)
{
    // The keys go into the search until one that is not the search's ends it and then acts
    // as itself; Ctrl-G puts the line back as it was. The search's prompt and line take the
    // place of the line's own, drawn whole.
    const LinePlace before = state.place();
    const std::wstring linePrompt = state.prompt;
    state.searching = true;
    HistorySearch found(state.historyLines(), before.line, before.cursor,
                        older ? HistorySearch::Direction::older : HistorySearch::Direction::newer);
    const auto draw = [&](const std::wstring& prompt, const std::wstring& line, std::size_t cursor) {
        bool drawn = true;
        state.redrawWhole([&] {
            state.prompt = prompt;
            drawn = state.setLine(line, cursor);
        });
        return drawn;
    };
    const auto leave = [&](const std::wstring& line, std::size_t cursor) -> unsigned char {
        state.searching = false;
        return draw(linePrompt, line, cursor) ? CC_REFRESH : CC_EOF;
    };
    wchar_t c = 0;
    while (draw(found.prompt(), found.line(), found.cursor()) && state.input.next(c)) {
        if (c == 0x07) {  // Ctrl-G
            return leave(found.startLine(), found.startCursor());
        }
        if (c == 0x12 || c == 0x13) {  // Ctrl-R, Ctrl-S
            found.again(c == 0x12 ? HistorySearch::Direction::older
                                  : HistorySearch::Direction::newer);
        } else if (c == 0x7F || c == 0x08) {
            found.erase();
        } else if (c >= 0x20) {
            found.type(c);
        } else {
            // Any other key ends the search and then acts as itself. An Escape goes to the key
            // map too, where it begins a cursor key however its bytes arrive.
            state.input.handOverFirst(std::wstring(1, c));
            return leave(found.line(), found.cursor());
        }
        if (found.failed()) {
            show("\a");
        }
    }
    state.searching = false;
    state.prompt = linePrompt;
    return CC_EOF;
}
