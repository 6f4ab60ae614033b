#include "base/settings/ProfilingIni.h"

#include "base/Exception.h"
#include "base/FileException.h"
#include "base/settings/IniFile.h"
#include "base/settings/TopicIni.h"

#include <exception>
#include <memory>
#include <set>
#include <utility>

namespace vbs {

// The trailing dot matters, because SetCompany appends the company name directly behind this text.
const char* const ProfilingIni::kCompanyPrefix = "com.vexa.";

namespace {

bool StartsWith(const StringBase<char>& text, const StringBase<char>& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Appends `name` unless it is in `seen` (the names appended so far).
void AppendUnique(TextList& names, std::set<StringBase<char>>& seen, const StringBase<char>& name)
{
    if (seen.insert(name).second)
        names.push_back(name);
}

// A line for the tables: key, stored value, and whether it is listed again
// when the key is there already.
struct PendingLine {
    StringBase<char> key;
    StringBase<char> value;
    // When set, the value is stored as it is; otherwise "=" goes in front of it.
    bool raw;
    // When set, the key is appended to the topic's order even if it is listed there already.
    bool always;
};

void TrimBlanksAndTabs(StringBase<char>& text)
{
    static const StringBase<char> kBlanks(" \t");
    text.TrimRight(kBlanks);
    text.TrimLeft(kBlanks);
}

}  // namespace

ProfilingIni::ProfilingIni() = default;

ProfilingIni::~ProfilingIni() = default;

// ---- Storage -------------------------------------------------------------

bool ProfilingIni::Flush()
{
    if (!mChanged)
        return true;
    // Must come before the write: after a failed load the tables are empty, and writing them would
    // wipe out the file's content.
    if (!mLoaded)
        ThrowIniFileError(kFileCannotRead, mFileName, 0);
    if (!WriteAllText(BuildIniText(mTables)))
        return false;
    // Reached only after a successful write. An exception or a false result leaves the flag set,
    // so the next Flush tries again.
    mChanged = false;
    return true;
}

void ProfilingIni::SetFile(const StringBase<char>& path)
{
    mFileName = MakeAbsolutePath(path);
    Parse();
}

// Assigns the file name and so drops anything appended before. The scope therefore comes first,
// then SetCompany, then SetFileName, which both build on what is there.
void ProfilingIni::SetScope(std::int32_t scope)
{
    mFileName = scope == 3 ? UserConfigFolder() : MachineConfigFolder();
}

void ProfilingIni::SetCompany(const StringBase<char>& name)
{
    if (!mPreferencesNaming)
        return;
    mFileName.append(kCompanyPrefix).append(name);
}

void ProfilingIni::SetFileName(const StringBase<char>& name)
{
    if (!mPreferencesNaming)
        return;
    // With the file name "P" and the name "App" this gives "P.App.ini".
    StringBase<char> path(mFileName);
    path.append(".").append(name).append(".ini");
    SetFile(path);
}

bool ProfilingIni::LoadFromMemory(const char* bytes, std::size_t length)
{
    SetTopicText(DecodeText(bytes, length), '\0');
    return false;
}

bool ProfilingIni::ReadAllText(StringBase<char>& text)
{
    text.clear();
    StringBase<char> bytes;
    if (ReadIniFile(mFileName, mMaxTextSize, bytes, &mFileState) != IniFileRead::Text)
        return false;
    text = DecodeIniBytes(std::move(bytes));
    return true;
}

bool ProfilingIni::WriteAllText(const StringBase<char>& text)
{
    if (mFileName.empty()) {
        if (!mTables.topics.empty())
            ThrowIniFileError(kBadFileName, StringBase<char>::GetEmptyString(), 0);
        return true;
    }
    mFileState = WriteIniFileAtomic(mFileName, text);
    return true;
}

StringBase<char> ProfilingIni::DecodeText(const char* bytes, std::size_t length)
{
    return DecodeIniBytes(bytes, length);
}

void ProfilingIni::Parse()
{
    mTables.Clear();
    mReadBack = IniReadBack();
    mFileState = IniFileState();
    try {
        StringBase<char> text;
        const bool got = ReadAllText(text);
        mLoaded = true;
        if (!got) {
            mReadBack.linesKept = true;
            return;
        }
        // The tables keep the text; its topics are split as they are used.
        LoadIniText(std::move(text), mTables, &mReadBack);
        mChanged = false;
    } catch (const std::exception&) {
        // vbs::Exception derives from std::exception; bad_alloc lands here
        // too. The file stays untouched until a later load succeeds.
        mTables.Clear();
        mReadBack = IniReadBack();
        mFileState = IniFileState();
        mLoaded = false;
    }
}

bool ProfilingIni::WritesBackAsLoaded(bool inPlace) const
{
    return mLoaded && mReadBack.Kept(inPlace);
}

// ---- Current topic ---------------------------------------------------------

void ProfilingIni::SelectTopic(const StringBase<char>& name)
{
    mCurrentTopic = name.empty() ? StringBase<char>(kDefaultTopic) : name;
}

void ProfilingIni::SelectDefaultTopicIfNone()
{
    if (mCurrentTopic.empty())
        mCurrentTopic = kDefaultTopic;
}

bool ProfilingIni::TopicExists()
{
    return mTables.Has(mCurrentTopic);
}

void ProfilingIni::GetKeys(TextList& names)
{
    names.clear();
    if (const IniTopic* topic = mTables.Find(mCurrentTopic))
        names = topic->order;
}

// ---- Single values -----------------------------------------------------------

void ProfilingIni::ReadString(const StringBase<char>& key, StringBase<char>& text)
{
    SelectDefaultTopicIfNone();
    text.clear();
    const IniTopic* topic = mTables.Find(mCurrentTopic);
    if (!topic)
        return;
    auto it = topic->values.find(NormalizeKey(key));
    if (it == topic->values.end() || it->second.empty())
        return;
    const StringBase<char>& stored = it->second;
    // The search starts at index 1 to step over the leading "=". For "=  abc" it finds index 3 and
    // returns "abc"; for "=" or "=  " it finds nothing and the text stays empty. Only blanks are
    // skipped, so a tab stays part of the value.
    const std::size_t start = stored.find_first_not_of(' ', 1);
    if (start != StringBase<char>::npos)
        text.assign(stored, start, StringBase<char>::npos);
}

void ProfilingIni::WriteString(const StringBase<char>& key, const StringBase<char>& text)
{
    WriteValue(key, text, false);
}

void ProfilingIni::WriteValue(const StringBase<char>& key, const StringBase<char>& value, bool raw)
{
    // The three checks come before Ensure, so a refused write neither creates an empty topic nor
    // sets the changed flag.
    CheckTopicName(mCurrentTopic);
    CheckKey(key);
    CheckValue(key, value);
    SelectDefaultTopicIfNone();
    IniTopic& topic = mTables.Ensure(mCurrentTopic);
    mChanged = true;
    StringBase<char> normal = NormalizeKey(key);
    auto it = topic.values.find(normal);
    if (it == topic.values.end()) {
        // The order list keeps the key as the caller spelled it, while the values are found by the
        // normalized form. Only a new key is appended, so rewriting a value keeps the key's place
        // and first spelling.
        topic.order.push_back(key);
        it = topic.values.emplace(std::move(normal), StringBase<char>()).first;
    }
    if (raw || IsCommentKey(key))
        it->second = value;
    else
        it->second = StringBase<char>("=") + value;
}

bool ProfilingIni::KeyExists(const StringBase<char>& key)
{
    SelectDefaultTopicIfNone();
    const IniTopic* topic = mTables.Find(mCurrentTopic);
    return topic && topic->values.count(NormalizeKey(key)) != 0;
}

std::uint64_t ProfilingIni::ReadUInt(const StringBase<char>& key)
{
    // ReadString gives an empty text both for a missing key and for an empty value, so the missing
    // key has to be told apart here. KeyExists also selects the default topic when none is
    // selected.
    if (!KeyExists(key))
        throw Exception(1147);
    StringBase<char> text;
    ReadString(key, text);
    return ReadUnsignedValue(key, text, 10);
}

std::uint64_t ProfilingIni::ReadUIntAnyBase(const StringBase<char>& key)
{
    if (!KeyExists(key))
        throw Exception(1147);
    StringBase<char> text;
    ReadString(key, text);
    // The last argument is the one difference from ReadUInt, which passes 10 to accept decimal
    // numbers only.
    return ReadUnsignedValue(key, text, 0);
}

std::int64_t ProfilingIni::ReadInt(const StringBase<char>& key)
{
    if (!KeyExists(key))
        throw Exception(1147);
    StringBase<char> text;
    ReadString(key, text);
    return ReadSignedValue(key, text);
}

void ProfilingIni::WriteUInt(const StringBase<char>& key, std::uint32_t value)
{
    StringBase<char> text;
    text.AppendNumber(value);
    WriteString(key, text);
}

void ProfilingIni::WriteUInt64(const StringBase<char>& key, std::uint64_t value)
{
    StringBase<char> text;
    text.AppendNumber(value);
    WriteString(key, text);
}

void ProfilingIni::WriteInt(const StringBase<char>& key, std::int32_t value)
{
    StringBase<char> text;
    // The cast takes a negative number modulo 2^32, so -1 is passed on as 4294967295.
    text.AppendNumber(static_cast<std::uint32_t>(value));
    WriteString(key, text);
}

// ---- Lists ---------------------------------------------------------------------

void ProfilingIni::ReadIntList(const StringBase<char>& key, Int64List& values)
{
    StringBase<char> text;
    // Unlike the single number reads, a missing key does not throw 1147 here; the parser is simply
    // given an empty text.
    ReadString(key, text);
    ParseIntList(text, values);
}

void ProfilingIni::ReadUIntList(const StringBase<char>& key, UInt64List& values)
{
    StringBase<char> text;
    ReadString(key, text);
    ParseUIntList(text, values);
}

void ProfilingIni::WriteIntList(const StringBase<char>& key, const Int64List& values)
{
    // Higher bits are cut off: 4294967297 is written as 1, and 4294967295 as -1.
    WriteString(key, JoinNumbers(values, [](std::int64_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }));
}

void ProfilingIni::WriteUIntList(const StringBase<char>& key, const UInt64List& values)
{
    WriteString(key, JoinNumbers(values, [](std::uint64_t v) { return v; }));
}

// ---- Topic texts and lines -------------------------------------------------------

void ProfilingIni::SetTopicText(const StringBase<char>& text, char separator)
{
    SelectDefaultTopicIfNone();
    CheckTopicName(mCurrentTopic);
    std::vector<PendingLine> pairs;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(separator, pos);
        if (end == StringBase<char>::npos)
            end = text.size();
        const StringBase<char> pair(text.substr(pos, end - pos));
        pos = end + 1;
        const std::size_t eq = pair.find('=');
        PendingLine line{StringBase<char>(pair.substr(0, eq)), StringBase<char>(), true, false};
        if (line.key.empty())
            break;
        if (eq != StringBase<char>::npos) {
            line.value = StringBase<char>(pair.substr(eq + 1));
            line.raw = false;
        }
        CheckKey(line.key);
        CheckValue(line.key, line.value);
        pairs.push_back(std::move(line));
    }
    // The topic keeps its place in the file.
    const StringBase<char> name(mCurrentTopic);
    auto& order = mTables.order;
    StringBase<char> below(name);
    below.push_back(kSubTopicSeparator);
    std::size_t place = order.size();
    std::size_t kept = 0;
    for (const auto& entry : order) {
        if (CompareTopicNames(entry, name) == 0) {
            place = kept;
            break;
        }
        if (!StartsWithTopicName(entry, below))
            ++kept;
    }
    DeleteTopic();
    SelectTopic(name);
    mChanged = true;
    for (const auto& pair : pairs)
        WriteValue(pair.key, pair.value, pair.raw);
    if (!pairs.empty() && place < order.size() - 1) {
        StringBase<char> moved = std::move(order.back());
        order.pop_back();
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(place), std::move(moved));
    }
}

void ProfilingIni::GetTopicText(StringBase<char>& text, char separator)
{
    SelectDefaultTopicIfNone();
    text.clear();
    const IniTopic* topic = mTables.Find(mCurrentTopic);
    if (!topic)
        return;
    // Follows the order list rather than the values, so a key listed twice appears twice, both
    // times with its one stored value.
    for (const auto& key : topic->order) {
        if (key.empty() || IsCommentKey(key))
            continue;
        text.append(key);
        auto it = topic->values.find(NormalizeKey(key));
        if (it != topic->values.end())
            text.append(it->second);
        text.push_back(separator);
    }
    // The extra separator makes an empty pair that marks the end, as SetTopicText expects:
    // "a=1;b=2;;" for ';'. A topic with nothing to show gives an empty text, without separators.
    if (!text.empty())
        text.push_back(separator);
}

void ProfilingIni::SetTopicLines(const TextList& lines)
{
    SelectDefaultTopicIfNone();
    CheckTopicName(mCurrentTopic);
    std::vector<PendingLine> pending;
    for (const auto& line : lines) {
        if (line.find_first_of("\r\n") == StringBase<char>::npos) {
            const std::size_t eq = line.find('=');
            // A single line without "=" is not marked raw, so "abc" is stored with the value "=",
            // while the same line inside a text of several lines stays bare.
            PendingLine one{StringBase<char>(line.substr(0, eq)), StringBase<char>(), false, false};
            if (one.key.empty())
                continue;
            if (eq != StringBase<char>::npos)
                one.value = StringBase<char>(line.substr(eq + 1));
            CheckKey(one.key);
            CheckValue(one.key, one.value);
            pending.push_back(std::move(one));
            continue;
        }
        // A text of several lines: each line becomes a line of the topic, as
        // loading the file would read it.
        ForEachLine(line, [&](std::string_view rawPart) {
            StringBase<char> part(rawPart.data(), rawPart.size());
            TrimBlanksAndTabs(part);
            const std::size_t eq = part.find('=');
            PendingLine one{StringBase<char>(part.substr(0, eq)), StringBase<char>(), true, true};
            if (eq != StringBase<char>::npos) {
                one.value = StringBase<char>(part.substr(eq + 1));
                one.raw = false;
            }
            if (one.key.empty())
                return;
            CheckKey(one.key);
            pending.push_back(std::move(one));
        });
    }
    mChanged = true;
    for (const auto& one : pending) {
        if (!one.always) {
            WriteValue(one.key, one.value, false);
            continue;
        }
        // Bypasses WriteValue, which would not list a present key again. The values hold one entry
        // per key, so after "a=1" and "a=2" the key is listed twice and both places show 2.
        IniTopic& topic = mTables.Ensure(mCurrentTopic);
        topic.order.push_back(one.key);
        StringBase<char>& stored = topic.values[NormalizeKey(one.key)];
        if (one.raw || IsCommentKey(one.key))
            stored = one.value;
        else
            stored = StringBase<char>("=") + one.value;
    }
}

void ProfilingIni::GetTopicLines(TextList& lines)
{
    lines.clear();
    SelectDefaultTopicIfNone();
    const IniTopic* topic = mTables.Find(mCurrentTopic);
    if (!topic)
        return;
    // Walks the values, not the order list, so each key appears once and in its normalized form;
    // comment lines are included.
    for (const auto& entry : topic->values)
        lines.push_back(StringBase<char>(entry.first + entry.second));
}

// ---- Sub-topics --------------------------------------------------------------------

void ProfilingIni::EnterSubTopic(const StringBase<char>& name)
{
    mCurrentTopic.push_back(kSubTopicSeparator);
    mCurrentTopic.append(name);
}

// Cuts at the last separator: "A\B\C" becomes "A\B", while a name without a separator stays as it
// is. Entering "B\C" in one call therefore takes two calls to leave.
void ProfilingIni::LeaveSubTopic()
{
    const std::size_t last = mCurrentTopic.rfind(kSubTopicSeparator);
    if (last != StringBase<char>::npos)
        mCurrentTopic.erase(last);
}

void ProfilingIni::GetSubTopics(TextList& names)
{
    // The default topic stands for the root here, so its own sub-topics are not what this returns.
    if (mCurrentTopic == kDefaultTopic)
        GetRootTopics(names);
    else
        CollectSubTopics(names);
}

void ProfilingIni::GetRootTopics(TextList& names)
{
    StringBase<char> current;
    // An empty current topic makes CollectSubTopics use no prefix and so list the root names. The
    // second swap puts the caller's topic back.
    std::swap(current, mCurrentTopic);
    CollectSubTopics(names);
    std::swap(current, mCurrentTopic);
}

void ProfilingIni::CollectSubTopics(TextList& names)
{
    names.clear();
    std::set<StringBase<char>> seen;
    StringBase<char> prefix;
    if (!mCurrentTopic.empty()) {
        prefix = mCurrentTopic;
        prefix.push_back(kSubTopicSeparator);
    }
    for (const auto& entry : mTables.order) {
        if (prefix.empty()) {
            AppendUnique(names, seen, StringBase<char>(entry.substr(0, entry.find(kSubTopicSeparator))));
            continue;
        }
        if (!StartsWith(entry, prefix))
            continue;
        const StringBase<char> rest(entry.substr(prefix.size()));
        AppendUnique(names, seen, StringBase<char>(rest.substr(0, rest.find(kSubTopicSeparator, 1))));
    }
}

// ---- Deleting --------------------------------------------------------------------------

void ProfilingIni::DeleteTopic()
{
    if (TopicExists())
        DeleteTopicNamed(mCurrentTopic);
    StringBase<char> prefix(mCurrentTopic);
    prefix.push_back(kSubTopicSeparator);
    // Only the names below it are copied: a file of thousands of topics
    // loses many of them one by one.
    std::vector<StringBase<char>> below;
    for (const auto& entry : mTables.order)
        if (StartsWithTopicName(entry, prefix))
            below.push_back(entry);
    for (const auto& entry : below)
        DeleteTopicNamed(entry);
    mCurrentTopic.clear();
    mChanged = true;
}

void ProfilingIni::DeleteTopicsStartingWith(const StringBase<char>& prefix)
{
    if (mTables.RemoveStartingWith(prefix) == 0)
        return;
    mCurrentTopic.clear();
    mChanged = true;
}

void ProfilingIni::DeleteTopicNamed(const StringBase<char>& name)
{
    mTables.Remove(name);
    mChanged = true;
}

void ProfilingIni::DeleteKey(const StringBase<char>& key)
{
    // Besides the early return, this selects the default topic if needed and guarantees that the
    // Find below does not return null.
    if (!KeyExists(key))
        return;
    IniTopic* topic = mTables.Find(mCurrentTopic);
    const StringBase<char> normal = NormalizeKey(key);
    IniKeyOrder& order = topic->order;
    // The key may be listed more than once, so the whole order is searched. Its listings and its
    // value must go together, or the order would name a key without a value.
    for (auto it = order.begin(); it != order.end();) {
        if (NormalizeKey(*it) == normal)
            it = order.erase(it);
        else
            ++it;
    }
    topic->values.erase(normal);
    mChanged = true;
}

// ---- Topic handles -----------------------------------------------------------------------

TopicIni* ProfilingIni::OpenTopic(const StringBase<char>& name)
{
    CheckTopicName(name);
    mTables.Ensure(name);
    // Set even when the topic was there already, so opening a handle is enough to make the next
    // Flush write.
    mChanged = true;
    // The handle is given away as a unique_ptr, so the caller gets a plain pointer that it does
    // not own.
    return AdoptTopic(std::make_unique<TopicIni>(this, name));
}

TopicIni* ProfilingIni::OpenSubTopic(const StringBase<char>& name)
{
    // Builds the full name in a copy; unlike EnterSubTopic, this leaves the current topic as it
    // is.
    StringBase<char> full(mCurrentTopic);
    full.push_back(kSubTopicSeparator);
    full.append(name);
    return OpenTopic(full);
}

}  // namespace vbs
