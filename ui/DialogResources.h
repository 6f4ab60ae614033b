// The compiled-in pictures of the dialogs (":/PlimoPdf/res/...").
#ifndef UI_DIALOGRESOURCES_H
#define UI_DIALOGRESOURCES_H

// Registers the dialogs' resources with Qt; needed once before a dialog is
// built, also in programs that link the plug-in core. Registering twice is
// harmless.
void RegisterDialogResources();
// Unregisters them again.
void UnregisterDialogResources();

#endif  // UI_DIALOGRESOURCES_H
