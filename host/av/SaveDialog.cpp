/*
 * Plays a save dialog without a window: it prints what the dialog would show and returns the path
 * chosen. Ask describes the filters, takes the oldest queued answer or else a line from the
 * terminal, makes the path absolute and settles whether an existing file may be replaced. An empty
 * text stands for a cancel throughout, both in the answers and in the result.
 */
#include "host/av/SaveDialog.h"

#include "host/av/ViewerErrors.h"
#include "host/core/HostError.h"
#include "host/core/HostObjects.h"

#include <cstring>
#include <iostream>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace acrohost {

SaveDialog::SaveDialog(std::ostream& out, bool askTerminal) : mOut(out), mAskTerminal(askTerminal) {}

void SaveDialog::QueueAnswer(const std::string& pathOrEmpty, bool replace, const std::string& origin)
{
    mAnswers.push_back(Queued{pathOrEmpty, replace, origin});
}

std::vector<std::string> SaveDialog::TakeUnused()
{
    std::vector<std::string> origins;
    for (const Queued& q : mAnswers)
        origins.push_back(q.origin);
    mAnswers.clear();
    return origins;
}

bool SaveDialog::CanAskTerminal() const
{
    // The terminal test keeps a redirected or piped standard input from being read as answers.
    return mAskTerminal && isatty(STDIN_FILENO);
}

bool SaveDialog::ConfirmReplaceOnTerminal(const std::string& path)
{
    mOut << "save dialog: " << path << " exists. Replace it (y/n)? " << std::flush;
    std::string line;
    // End of input counts as a no, as does any text but the three below.
    if (!std::getline(std::cin, line))
        return false;
    return line == "y" || line == "Y" || line == "yes";
}

std::string SaveDialog::AskTerminal()
{
    if (!CanAskTerminal())
        return std::string();
    mOut << "save dialog: path to save to (empty cancels)? " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line))
        return std::string();
    return line;
}

std::string SaveDialog::Ask(const AVOpenSaveDialogParamsRec* params)
{
    std::string filters;
    bool warnOnReplace = false;
    if (params) {
        // The size is checked before any other field is read, because a smaller record may lack
        // the later ones.
        if (params->size < sizeof(AVOpenSaveDialogParamsRec))
            Raise(kErrAVBadRecord, "save dialog parameters");
        warnOnReplace = (params->flags & kAVOpenSaveWarnOnReplace) != 0;
        for (ASUns16 i = 0; params->fileFilters && i < params->numFileFilters; ++i) {
            const AVFileFilterRec* f = params->fileFilters[i];
            if (!f)
                continue;
            // The first filter brings the heading, later ones a comma: PDF with pdf and Text with
            // txt and log give " filters PDF (*.pdf), Text (*.txt *.log)".
            filters += filters.empty() ? " filters " : ", ";
            filters += f->filterDescription ? TextUtf8(f->filterDescription) : std::string("(none)");
            std::string exts;
            for (ASTArraySize d = 0; f->fileDescs && d < f->numFileDescs; ++d) {
                exts += exts.empty() ? "" : " ";
                // The extension is a fixed array that may be filled to its end without a
                // terminating zero, so the length is bounded by its size.
                exts += "*." + std::string(f->fileDescs[d].extension,
                                           strnlen(f->fileDescs[d].extension, sizeof f->fileDescs[d].extension));
            }
            filters += " (" + exts + ")";
        }
    }
    mOut << "save dialog:" << (filters.empty() ? " no filters" : filters) << "\n";

    Queued answer;
    bool queued = false;
    if (!mAnswers.empty()) {
        answer = mAnswers.front();
        mAnswers.pop_front();
        // Remembers where the answer came from: a queued one, even an empty one, never leads to a
        // question on the terminal.
        queued = true;
    } else {
        answer.answer = AskTerminal();
    }
    if (answer.answer.empty()) {
        mOut << "save dialog: cancelled\n";
        return std::string();
    }
    ASPathName path = NewPathName(answer.answer);
    const std::string absolute = PathText(path);
    ReleasePathName(path);
    struct stat st;
    // lstat does not follow links, so a symbolic link counts as an existing file even when its
    // target is missing.
    if (warnOnReplace && lstat(absolute.c_str(), &st) == 0) {
        const bool replace = answer.replace || (!queued && CanAskTerminal() && ConfirmReplaceOnTerminal(absolute));
        if (!replace) {
            mOut << "save dialog: " << absolute << " exists and replacing it was not confirmed; cancelled\n";
            return std::string();
        }
        mOut << "save dialog: replaces the existing file " << absolute << "\n";
    }
    mOut << "save dialog: chose " << absolute << "\n";
    return absolute;
}

}  // namespace acrohost
