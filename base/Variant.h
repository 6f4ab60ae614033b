// The tagged value of property maps, with a type check that throws.
#ifndef BASE_VARIANT_H
#define BASE_VARIANT_H

#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/StringBase.h"

#include <cstdint>

namespace vbs {

// The type check of BaseVariant: a read of the wrong type throws
// vbs::Exception 1000 with empty texts.
class CheckPolicyException {
public:
    static void CheckType(bool typesMatch)
    {
        if (!typesMatch) {
            const StringBase<char>& empty = StringBase<char>::GetEmptyString();
            throw Exception(1000, empty, empty, empty, empty);
        }
    }
};

// A type tag and a value. This system stores and reads bool (tag 1),
// unsigned 32-bit (tag 8) and text (tag 10); a date and time is tag 13.
// Copies copy the value (an owned text or date is duplicated, never shared).
template <typename Policy>
class BaseVariant {
public:
    enum Tag : std::uint32_t {
        kEmpty = 0,
        kBool = 1,
        kUInt32 = 8,
        kString = 10,
        kDateTime = 13,
    };

    BaseVariant() = default;
    BaseVariant(const BaseVariant& other) { CopyFrom(other); }
    BaseVariant& operator=(const BaseVariant& other)
    {
        if (&other != this) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    ~BaseVariant() { Clear(); }

    std::uint32_t GetTag() const { return mTag; }

    // Releases the value by tag (an owned text or date is deleted, scalars
    // zeroed); the tag stays.
    void Clear()
    {
        switch (mTag) {
        case kString:
            delete mValue.text;
            mValue.text = nullptr;
            break;
        case kDateTime:
            delete mValue.dateTime;
            mValue.dateTime = nullptr;
            break;
        case kBool:
        case kUInt32:
            mValue.bits = 0;
            break;
        default:
            break;
        }
    }

    // Storing a value of another type first clears the variant.
    void SetBool(bool value)
    {
        Retag(kBool);
        mValue.flag = value;
    }
    void SetUInt32(std::uint32_t value)
    {
        Retag(kUInt32);
        mValue.number = value;
    }
    // Reuses the owned text when the variant already holds one; a text that
    // was cleared is created anew.
    void SetString(const StringBase<char>& text)
    {
        Retag(kString);
        if (!mValue.text)
            mValue.text = new StringBase<char>();
        mValue.text->Assign(text);
    }
    void SetDateTime(const DateTime& value)
    {
        Retag(kDateTime);
        if (mValue.dateTime)
            *mValue.dateTime = value;
        else
            mValue.dateTime = new DateTime(value);
    }

    // Reads throw through the policy when the tag differs.
    bool GetBool() const
    {
        Policy::CheckType(mTag == kBool);
        return mValue.flag;
    }
    std::uint32_t GetUInt32() const
    {
        Policy::CheckType(mTag == kUInt32);
        return mValue.number;
    }
    // A cleared text reads as the empty text.
    const StringBase<char>& GetString() const
    {
        Policy::CheckType(mTag == kString);
        return mValue.text ? *mValue.text : StringBase<char>::GetEmptyString();
    }
    // A cleared date reads as tick 0 (1601-01-01 00:00:00 UTC).
    DateTime GetDateTime() const
    {
        Policy::CheckType(mTag == kDateTime);
        return mValue.dateTime ? *mValue.dateTime : DateTime::FromTicks(0, 0);
    }

private:
    void Retag(std::uint32_t tag)
    {
        if (mTag != tag) {
            Clear();
            mValue.bits = 0;
            mTag = tag;
        }
    }

    void CopyFrom(const BaseVariant& other)
    {
        mTag = other.mTag;
        mValue.bits = 0;
        if (mTag == kString)
            mValue.text = other.mValue.text ? new StringBase<char>(*other.mValue.text) : nullptr;
        else if (mTag == kDateTime)
            mValue.dateTime = other.mValue.dateTime ? new DateTime(*other.mValue.dateTime) : nullptr;
        else
            mValue.bits = other.mValue.bits;
    }

    std::uint32_t mTag = kEmpty;
    union Value {
        std::uint64_t bits;
        bool flag;
        std::uint32_t number;
        StringBase<char>* text;
        DateTime* dateTime;
    } mValue{0};
};

using Variant = BaseVariant<CheckPolicyException>;

}  // namespace vbs

#endif  // BASE_VARIANT_H
