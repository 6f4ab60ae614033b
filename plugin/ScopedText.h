// A host text destroyed when it goes out of scope.
#ifndef PLUGIN_SCOPEDTEXT_H
#define PLUGIN_SCOPEDTEXT_H

#include "sdk/PIHeaders.h"

// Owns one host text (null is allowed) and destroys it on every way out of
// the scope, also when the host raises while its owner is still being made.
class ScopedText {
public:
    explicit ScopedText(ASText text = nullptr) : mText(text) {}
    ~ScopedText() { Reset(nullptr); }
    ScopedText(const ScopedText&) = delete;
    ScopedText& operator=(const ScopedText&) = delete;

    ASText Get() const { return mText; }
    // Destroys the text held and holds `text`.
    void Reset(ASText text)
    {
        if (mText)
            ASTextDestroy(mText);
        mText = text;
    }
    // Hands the text to the caller, who then owns it.
    ASText Release()
    {
        ASText text = mText;
        mText = nullptr;
        return text;
    }

private:
    ASText mText;
};

#endif  // PLUGIN_SCOPEDTEXT_H
