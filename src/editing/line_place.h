// The line being edited as the editor's rules see it: its characters and the cursor's place.
#pragma once

#include <cstddef>
#include <string>

struct LinePlace {
    std::wstring line;
    std::size_t cursor = 0;
    bool operator==(const LinePlace&) const = default;
};
