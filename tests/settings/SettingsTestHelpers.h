// Small helpers shared by the settings tests.
#ifndef TESTS_SETTINGS_SETTINGSTESTHELPERS_H
#define TESTS_SETTINGS_SETTINGSTESTHELPERS_H

#include "base/Exception.h"
#include "base/StringBase.h"

#include <cstdint>
#include <string>

namespace settingstest {

inline vbs::StringBase<char> S(const std::string& text) { return vbs::StringBase<char>(text); }

// The code of the vbs::Exception that `action` throws; 0 when it throws none.
template <typename F>
std::int64_t CodeOf(F action)
{
    try {
        action();
    } catch (const vbs::Exception& e) {
        return e.GetCode();
    }
    return 0;
}

// What `store` (a backend or a settings store) reads for `key` into a text
// that held "unchanged" before.
template <typename Store>
std::string Read(Store& store, const std::string& key)
{
    vbs::StringBase<char> text("unchanged");
    store.ReadString(S(key), text);
    return text;
}

}  // namespace settingstest

#endif  // TESTS_SETTINGS_SETTINGSTESTHELPERS_H
