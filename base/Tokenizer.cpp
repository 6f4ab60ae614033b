/*
 * Splits text by moving a position through an unchanged copy, and drops that copy once no further
 * delimiter is found.
 */
#include "base/Tokenizer.h"

namespace vbs {

Tokenizer::Tokenizer(const StringBase<char>& text, const StringBase<char>& delimiters)
    : mDelimiters(delimiters), mRemaining(text), mPosition(0)
{
}

StringBase<char> Tokenizer::NextToken()
{
    return NextToken(mDelimiters);
}

StringBase<char> Tokenizer::NextToken(const StringBase<char>& delimiters)
{
    if (IsEmpty())
        return StringBase<char>();
    const std::size_t at =
        delimiters.empty() ? std::string::npos : mRemaining.find_first_of(delimiters, mPosition);
    StringBase<char> token;
    if (at == std::string::npos) {
        token.assign(mRemaining, mPosition, std::string::npos);
        mRemaining.clear();
        mPosition = 0;
    } else {
        token.assign(mRemaining, mPosition, at - mPosition);
        // For "a,,b" split at ",", the position goes 0, 2, 3, which gives "a", an empty token and
        // then "b".
        mPosition = at + 1;
    }
    return token;
}

}  // namespace vbs
