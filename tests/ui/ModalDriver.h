// Drives the plug-in's modal dialogs as a person would: waits for the active
// modal widget, reads it and answers it through its widgets' object names.
#ifndef TESTS_UI_MODALDRIVER_H
#define TESTS_UI_MODALDRIVER_H

#include <QDialogButtonBox>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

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

// The text of the dialog's child label or line edit `name`; fails the test
// when there is none.
QString TextOf(QWidget& dialog, const char* name);

}  // namespace uitest

#endif  // TESTS_UI_MODALDRIVER_H
