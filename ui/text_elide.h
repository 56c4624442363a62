// Shortening a text in its middle to a width, for any toolkit's measure.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vellorin::ui {

// The number of code points of a UTF-8 text (a byte that starts no
// well-formed sequence counts as one).
int CountCodePoints(std::string_view text);

// text when width(text) <= room; otherwise its longest beginning and end,
// equally long or the beginning one code point longer, joined by "…", whose
// width is at most room ("…" alone when nothing more fits).
std::string ElideMiddle(const std::string& text, int room,
                        const std::function<int(const std::string&)>& width);

}  // namespace vellorin::ui
