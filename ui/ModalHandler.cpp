#include "ui/ModalHandler.h"

#include "ui/GuardedCall.h"

#include <QDialog>

void ModalHandler::BeginModal(void*) {}

void ModalHandler::EndModal() {}

int RunModal(QDialog& dialog)
{
    int result = QDialog::Rejected;
    const bool finished = CallGuarded("modal dialog", [&] {
        // exec shows the dialog itself. Made visible before, a dialog would
        // not become modal: Qt 5 sets up modality only when it shows it.
        ModalHandler modal;
        result = dialog.exec();
    });
    if (!finished)
        dialog.hide();
    return result;
}
