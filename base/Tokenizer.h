// Splits a text into tokens at the characters of a delimiter set.
#ifndef BASE_TOKENIZER_H
#define BASE_TOKENIZER_H

#include "base/StringBase.h"

#include <cstddef>

namespace vbs {

// Usual loop: while (!t.IsEmpty()) use(t.NextToken());
// Consecutive delimiters give empty tokens; a text that ends in a delimiter
// gives no empty last token.
class Tokenizer {
public:
    // Copies the text and the delimiter set.
    Tokenizer(const StringBase<char>& text, const StringBase<char>& delimiters);

    // The text before the first delimiter (possibly empty); the token and that
    // one delimiter are consumed. Without a delimiter in the remaining text
    // (or with an empty set) the whole remaining text is the token.
    StringBase<char> NextToken();
    // The same with another delimiter set for this one call.
    StringBase<char> NextToken(const StringBase<char>& delimiters);

    // True when no text remains.
    bool IsEmpty() const { return mPosition >= mRemaining.size(); }

private:
    StringBase<char> mDelimiters;
    // The text from mPosition on remains; the consumed part is skipped, not
    // erased, so that a whole text is split in time linear in its length.
    StringBase<char> mRemaining;
    std::size_t mPosition;
};

}  // namespace vbs

#endif  // BASE_TOKENIZER_H
