#include "tasks/TaskLogText.h"

#include <map>
#include <string_view>

namespace {

constexpr char kBlanks[] = " \t";

// The key lines the store makes of `log`, as key -> stored value: lines end
// at CR or LF, blanks and tabs at both ends go, empty lines go, the key is
// the text before the first "=" without its trailing blanks. False when one
// line would overwrite another's value or has no key.
bool StoresEveryLine(const vbs::StringBase<char>& log)
{
    std::map<std::string, std::string> stored;
    std::size_t pos = 0;
    while (pos < log.size()) {
        std::size_t end = log.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = log.size();
        std::string_view line(log.data() + pos, end - pos);
        pos = end + 1;
        const std::size_t first = line.find_first_not_of(kBlanks);
        if (first == std::string_view::npos)
            continue;
        line = line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
        const std::size_t eq = line.find('=');
        std::string key(line.substr(0, eq));
        const std::string value = eq == std::string_view::npos ? std::string() : std::string(line.substr(eq));
        const std::size_t last = key.find_last_not_of(' ');
        key.erase(last == std::string::npos ? 0 : last + 1);
        if (key.empty())
            return false;
        const auto found = stored.emplace(key, value);
        if (!found.second && found.first->second != value)
            return false;
    }
    return true;
}

}  // namespace

vbs::StringBase<char> EscapeLogText(const vbs::StringBase<char>& text)
{
    vbs::StringBase<char> out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\n':
            out.append("\\n");
            break;
        default: {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) {
                static const char kDigits[] = "0123456789ABCDEF";
                out.append("\\x");
                out.push_back(kDigits[byte >> 4]);
                out.push_back(kDigits[byte & 0x0F]);
            } else {
                out.push_back(c);
            }
            break;
        }
        }
    }
    return out;
}

vbs::StringBase<char> LogTopicText(const vbs::StringBase<char>& log)
{
    if (StoresEveryLine(log))
        return log;
    vbs::StringBase<char> out(log);
    out.ReplaceAll("=", "\\x3D");
    return out;
}

vbs::StringBase<char> ReasonText(const vbs::StringBase<char>& message)
{
    std::string_view text(message);
    const std::string_view name(kPlugInModuleName);
    if (text.substr(0, name.size()) == name && text.size() > name.size() + 1 &&
        (text.substr(name.size(), 2) == ": " || text.substr(name.size(), 2) == ", "))
        text.remove_prefix(name.size() + 2);
    if (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    return vbs::StringBase<char>(std::string(text));
}
