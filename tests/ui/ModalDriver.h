// Drives the plug-in's modal dialogs as a person would: waits for the active
// modal widget, reads it and answers it through its widgets' object names.
#ifndef TESTS_UI_MODALDRIVER_H
#define TESTS_UI_MODALDRIVER_H

#include <QDialogButtonBox>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace uitest {

// Created before the call that opens a dialog: from the event loop of that
// dialog, the first active modal widget is handed to `answer` (once). When no
// modal widget shows within the time limit the test fails and every modal
// widget is closed, so that the call returns. The destructor cancels a wait
// that has not been answered.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget&)> answer);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    // True once `answer` has run.
    bool Answered() const { return *mpAnswered; }

private:
    std::shared_ptr<bool> mpAnswered;
    QTimer* mpTimer;
};

// Clicks the standard button of the dialog's button box "buttonBox"; fails
// the test when there is none.
void ClickButton(QWidget& dialog, QDialogButtonBox::StandardButton button);

// The text of the dialog's child label (as a person reads it: without
// zero-width spaces) or line edit `name`; fails the test when there is none.
QString TextOf(QWidget& dialog, const char* name);

void AddMissingChildFailure(const char* name);

// The dialog's child widget `name` of type T; fails the test (and answers
// null) when there is none.
template <typename T>
T* ChildOf(QWidget& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        AddMissingChildFailure(name);
    return child;
}

// Clicks the button or check box `name` as a person would: a disabled one
// does nothing.
void Click(QWidget& dialog, const char* name);

// Chooses the entry of the combo box `name` whose value (under
// Qt::UserRole) is `value`; fails the test when no entry holds it.
void Choose(QWidget& dialog, const char* name, int value);

// The value (under Qt::UserRole) of the chosen entry of the combo box
// `name`; -1 when no entry is chosen.
int ChosenValue(QWidget& dialog, const char* name);

// The texts of the combo box's entries, in order.
QStringList EntriesOf(QWidget& dialog, const char* name);

// The controls that the tab key visits, from the control `start` round to
// it: by object name, the button box's buttons and the tab bar under the
// name of their box and tab widget ("buttonBox", "tabWidget"). Fails the
// test (and answers nothing) when there is no `start`.
std::vector<std::string> TabVisits(QWidget& dialog, const char* start);

// Checks that the header strip "lblHeader" spans the width of the dialog's
// layout and is painted to its right end in each row's colour of the
// picture's right edge; then the same with the dialog made `wider` pixels
// wider (and back).
void ExpectHeaderSpans(QWidget& dialog, int wider = 300);

}  // namespace uitest

#endif  // TESTS_UI_MODALDRIVER_H
