/*
 * Routes each settings call to the one or two backends that the current mode picks. Primary() and
 * Secondary() turn the mode into backends, and Holder() builds on them to find the one that has a
 * key. File settings and topic selection go to both, so a read that falls back looks under the
 * same topic, while writes and deletions go to the primary alone. Backends are created on demand
 * by SetMode or SetFile from the kind set at that moment. Texts pass through the placeholder map
 * on the way in and out.
 */
#include "base/settings/Profiling.h"

#include "base/Exception.h"
#include "base/settings/ProfilingIni.h"
#include "base/settings/ProfilingIniMemBuff.h"
#include "base/settings/TopicIni.h"

namespace vbs {

Profiling::Profiling() = default;

Profiling::~Profiling() = default;

std::unique_ptr<ProfilingImpl> Profiling::CreateBackend(std::int32_t kind)
{
    switch (kind) {
    case 0:
    case 5:
        return std::make_unique<ProfilingIni>();
    case 3: {
        auto backend = std::make_unique<ProfilingIni>();
        // The naming is switched on while the pointer still has its concrete type, because the
        // caller receives a ProfilingImpl, which does not declare this call.
        backend->SetPreferencesNaming(true);
        return backend;
    }
    case 4:
        return std::make_unique<ProfilingIniMemBuff>();
    default:
        throw Exception(1000, StringBase<char>("Invalid profiling mode!"));
    }
}

// ---- Backends by mode ---------------------------------------------------------

ProfilingImpl* Profiling::Primary() const
{
    // Null covers a mode without backends as well as a backend that was not created, so callers
    // test the result before using it.
    switch (mMode) {
    case 1:
    case 3:
        return mpUser.get();
    case 2:
        return mpMachine.get();
    default:
        return nullptr;
    }
}

// Goes by the mode, not by existence: a machine backend left from an earlier mode 1 is ignored
// once the mode is 3.
ProfilingImpl* Profiling::Secondary() const
{
    return mMode == 1 ? mpMachine.get() : nullptr;
}

// When both backends have the key, the user's value hides the machine's one.
ProfilingImpl* Profiling::Holder(const StringBase<char>& key) const
{
    if (ProfilingImpl* primary = Primary())
        if (primary->KeyExists(key))
            return primary;
    if (ProfilingImpl* secondary = Secondary())
        if (secondary->KeyExists(key))
            return secondary;
    return nullptr;
}

// ---- Configuration --------------------------------------------------------------

void Profiling::SetMode(std::int32_t mode)
{
    // Stored before the backends are created. If CreateBackend throws, the new mode stays and
    // Primary() may return null, which turns most calls into no-ops.
    mMode = mode;
    // An existing backend is kept, so a later change of kind does not affect it and its topic
    // handles survive a mode switch. A new one gets its scope here, but no path, company or topic
    // that was set earlier; set those after the mode.
    if (mode == 3 && !mpUser) {
        mpUser = CreateBackend(mKind);
        mpUser->SetScope(3);
    } else if (mode == 2 && !mpMachine) {
        mpMachine = CreateBackend(mKind);
        mpMachine->SetScope(2);
    } else if (mode == 1) {
        // Each backend is tested separately, as one may exist already: going from mode 2 to mode 1
        // creates just the user backend.
        if (!mpUser)
            mpUser = CreateBackend(mKind);
        if (!mpMachine)
            mpMachine = CreateBackend(mKind);
        mpUser->SetScope(3);
        mpMachine->SetScope(2);
    }
}

void Profiling::SetFile(const StringBase<char>& path)
{
    mPath = path;
    // Tests for backends, not for the mode. After SetMode(3) the mode stays 3; on a fresh store it
    // becomes 2, since in mode 0 Primary() would return null and nothing would load the path.
    if (!mpUser && !mpMachine) {
        mMode = 2;
        mpMachine = CreateBackend(mKind);
        mpMachine->SetScope(2);
    }
    if (ProfilingImpl* primary = Primary())
        primary->SetFile(path);
    if (ProfilingImpl* secondary = Secondary())
        secondary->SetFile(path);
}

void Profiling::SetCompany(const StringBase<char>& name)
{
    if (ProfilingImpl* primary = Primary())
        primary->SetCompany(name);
    if (ProfilingImpl* secondary = Secondary())
        secondary->SetCompany(name);
}

void Profiling::SetFileName(const StringBase<char>& name)
{
    if (ProfilingImpl* primary = Primary())
        primary->SetFileName(name);
    if (ProfilingImpl* secondary = Secondary())
        secondary->SetFileName(name);
}

void Profiling::Flush()
{
    // The primary goes first; if it throws, the secondary is not flushed.
    ProfilingImpl* primary = Primary();
    ProfilingImpl* secondary = Secondary();
    if (primary)
        primary->Flush();
    if (secondary) {
        // Empty file names do not count as the same file, so two backends without a name are both
        // flushed.
        const bool sameFile = primary && !primary->GetFile().empty() &&
                              primary->GetFile() == secondary->GetFile();
        if (!sameFile)
            secondary->Flush();
    }
}

// ---- Topics ------------------------------------------------------------------------

void Profiling::SelectTopic(const StringBase<char>& name)
{
    if (ProfilingImpl* primary = Primary())
        primary->SelectTopic(name);
    if (ProfilingImpl* secondary = Secondary())
        secondary->SelectTopic(name);
}

void Profiling::SelectVersionLevel(std::int32_t level)
{
    // A level out of range is ignored and the backends keep the one they have.
    if (level < 0 || level > 2)
        return;
    // Level 1 asks each backend for its own version text, so in mode 1 the two may end up with
    // different levels.
    for (ProfilingImpl* backend : {Primary(), Secondary()}) {
        if (!backend)
            continue;
        if (level == 0)
            backend->SetVersionLevel(StringBase<char>("CurrentVersion"));
        else if (level == 1)
            backend->SetVersionLevel(backend->GetVersion());
        else
            backend->SetVersionLevel(StringBase<char>());
    }
}

bool Profiling::TopicExists()
{
    ProfilingImpl* primary = Primary();
    ProfilingImpl* secondary = Secondary();
    // The secondary is asked only when the primary lacks the topic.
    return (primary && primary->TopicExists()) || (secondary && secondary->TopicExists());
}

bool Profiling::KeyExists(const StringBase<char>& key)
{
    return Holder(key) != nullptr;
}

bool Profiling::SubTopicExists(const StringBase<char>& name)
{
    ProfilingImpl* primary = Primary();
    if (!primary)
        return false;
    TextList names;
    primary->GetSubTopics(names);
    for (const auto& n : names)
        if (n == name)
            return true;
    return false;
}

void Profiling::GetKeys(TextList& names)
{
    // The list is not cleared here, so without a primary backend it keeps what the caller put in.
    if (ProfilingImpl* primary = Primary())
        primary->GetKeys(names);
}

void Profiling::GetTopicLines(TextList& lines)
{
    // Cleared before the backend is looked up, so that without one the caller gets an empty list
    // and not old lines.
    lines.clear();
    if (ProfilingImpl* primary = Primary())
        primary->GetTopicLines(lines);
}

void Profiling::SetTopicLines(const TextList& lines)
{
    if (ProfilingImpl* primary = Primary())
        primary->SetTopicLines(lines);
}

void Profiling::GetRootTopics(TextList& names)
{
    names.clear();
    if (ProfilingImpl* primary = Primary())
        primary->GetRootTopics(names);
}

void Profiling::DeleteKey(const StringBase<char>& key)
{
    // In mode 1 the machine's value shows through again once the user's is gone, so KeyExists may
    // still return true after this call.
    if (ProfilingImpl* primary = Primary())
        primary->DeleteKey(key);
}

void Profiling::DeleteTopic()
{
    if (ProfilingImpl* primary = Primary())
        primary->DeleteTopic();
}

void Profiling::DeleteTopicsStartingWith(const StringBase<char>& prefix)
{
    if (ProfilingImpl* primary = Primary())
        primary->DeleteTopicsStartingWith(prefix);
}

bool Profiling::WritesBackAsLoaded(bool inPlace) const
{
    const ProfilingImpl* primary = Primary();
    return primary && primary->WritesBackAsLoaded(inPlace);
}

const StringBase<char>& Profiling::GetTopicName()
{
    // Chosen by which backend exists, whatever the mode is.
    if (mpUser)
        return mpUser->GetTopicName();
    if (mpMachine)
        return mpMachine->GetTopicName();
    return StringBase<char>::GetEmptyString();
}

// ---- Values ----------------------------------------------------------------------------

std::uint64_t Profiling::ReadUInt(const StringBase<char>& key)
{
    // Looking for the holder first keeps the errors apart: 1147 means no key, while a bad value
    // raises the backend's own exception.
    ProfilingImpl* holder = Holder(key);
    if (!holder)
        throw Exception(1147);
    return holder->ReadUInt(key);
}

std::uint64_t Profiling::ReadUIntDefault(const StringBase<char>& key, std::uint64_t defaultValue)
{
    // A key that exists but holds a bad value throws; the default stands in for missing keys only.
    if (ProfilingImpl* holder = Holder(key))
        return holder->ReadUInt(key);
    if (mWriteBack)
        if (ProfilingImpl* primary = Primary())
            primary->WriteUInt(key, static_cast<std::uint32_t>(defaultValue));
    return defaultValue;
}

void Profiling::WriteUInt(const StringBase<char>& key, std::uint32_t value)
{
    if (ProfilingImpl* primary = Primary())
        primary->WriteUInt(key, value);
}

void Profiling::WriteInt(const StringBase<char>& key, std::int32_t value)
{
    if (ProfilingImpl* primary = Primary())
        primary->WriteInt(key, value);
}

void Profiling::ReadString(const StringBase<char>& key, StringBase<char>& text)
{
    ProfilingImpl* primary = Primary();
    ProfilingImpl* secondary = Secondary();
    // Holder() is not used because a key that neither backend has must still be read, so that the
    // backend decides what a missing key gives.
    if (secondary && !(primary && primary->KeyExists(key)))
        secondary->ReadString(key, text);
    else if (primary)
        primary->ReadString(key, text);
    Substitute(text);
}

void Profiling::ReadStringDefault(const StringBase<char>& key, StringBase<char>& text)
{
    // An existing key goes through ReadString and has its placeholders replaced. A default that is
    // kept stays as the caller passed it, and only the written copy gets placeholders.
    if (Holder(key))
        ReadString(key, text);
    else if (mWriteBack)
        WriteString(key, text);
}

void Profiling::WriteString(const StringBase<char>& key, const StringBase<char>& text)
{
    ProfilingImpl* primary = Primary();
    if (!primary)
        return;
    StringBase<char> copy(text);
    // Runs backwards to undo Substitute step by step. With %A% = "%B%/x" and %B% = "/home",
    // reading turns "%A%" into "%B%/x" and then "/home/x". Writing first restores "%B%/x", then
    // "%A%"; in forward order it would stop at "%B%/x".
    for (auto it = mPlaceholders.rbegin(); it != mPlaceholders.rend(); ++it)
        copy.ReplaceAll(it->second, it->first);
    primary->WriteString(key, copy);
}

void Profiling::Substitute(StringBase<char>& text) const
{
    // One pass in key order: a value may bring in a placeholder that sorts later, but one that
    // sorts earlier is not expanded any more. An empty placeholder is skipped because it would
    // match any text.
    for (const auto& entry : mPlaceholders)
        if (!entry.first.empty() && text.find(entry.first) != StringBase<char>::npos)
            text.ReplaceAll(entry.first, entry.second);
}

TopicIni* Profiling::OpenSubTopic(const StringBase<char>& name)
{
    // Differs from Primary() in mode 1, where the handle belongs to the machine backend although
    // WriteString goes to the user's.
    ProfilingImpl* backend = mMode == 3 ? mpUser.get() : mpMachine.get();
    if (!backend)
        throw Exception(1000, StringBase<char>("No profiling backend!"));
    return backend->OpenSubTopic(name);
}

}  // namespace vbs
