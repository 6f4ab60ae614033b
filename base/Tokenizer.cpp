#include "base/Tokenizer.h"

namespace vbs {

Tokenizer::Tokenizer(const StringBase<char>& text, const StringBase<char>& delimiters)
    : mDelimiters(delimiters), mRemaining(text)
{
}

StringBase<char> Tokenizer::NextToken()
{
    return NextToken(mDelimiters);
}

StringBase<char> Tokenizer::NextToken(const StringBase<char>& delimiters)
{
    const std::size_t at = delimiters.empty() ? std::string::npos : mRemaining.find_first_of(delimiters);
    StringBase<char> token;
    if (at == std::string::npos) {
        token.swap(mRemaining);
        mRemaining.clear();
    } else {
        token.assign(mRemaining, 0, at);
        mRemaining.erase(0, at + 1);
    }
    return token;
}

}  // namespace vbs
