// Code that runs inside Qt's event loop (slots, modal runs) must not let an
// exception unwind through the loop: it runs its work through CallGuarded.
#ifndef UI_GUARDEDCALL_H
#define UI_GUARDEDCALL_H

#include "base/StringBase.h"

#include <exception>
#include <utility>

// The text of the exception being handled: the message of a vbs or standard
// exception, "host error " and the code for a host error, else "unknown
// exception". Call only inside a catch block.
vbs::StringBase<char> CurrentExceptionText() noexcept;

// Writes "PlimoPdf: <where>: <text>" to the system log at priority 3.
void LogFailure(const char* where, const vbs::StringBase<char>& text) noexcept;

// Runs body() and answers true. When any exception leaves it, the exception
// is caught and its text handed to onFailure (which must not throw); the
// answer is then false.
template <typename Body, typename OnFailure>
bool CallGuarded(Body&& body, OnFailure&& onFailure) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        const vbs::StringBase<char> text = CurrentExceptionText();
        try {
            onFailure(text);
        } catch (...) {
        }
        return false;
    }
}

// The same with the failure written to the system log under `where`.
template <typename Body>
bool CallGuarded(const char* where, Body&& body) noexcept
{
    return CallGuarded(std::forward<Body>(body),
                       [where](const vbs::StringBase<char>& text) { LogFailure(where, text); });
}

#endif  // UI_GUARDEDCALL_H
