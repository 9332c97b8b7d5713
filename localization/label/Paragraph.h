#pragma once

#include <string>
#include <vector>

namespace Velmora::Localization {

// One word of a label's text, measured with the label's font. A line break is an entry with
// `isNewLine` set.
struct Word {
    std::string rawLogicalString; // logical order, markup kept
    bool isNonWhitespace = false;
    int advance = 0;
    bool isNewLine = false;
    int maxHeight = 0;
    bool appendSpace = false; // a space follows it when the text is rebuilt

    static const Word NewLine;
};

struct Paragraph {
    std::vector<Word> words;
    int lines = 0;
    int longestLineLength = 0;
    int longestWordLength = 0;
};

} // namespace Velmora::Localization
