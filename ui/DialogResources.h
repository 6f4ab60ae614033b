// The compiled-in pictures of the dialogs (":/PlimoPdf/res/...").
#ifndef UI_DIALOGRESOURCES_H
#define UI_DIALOGRESOURCES_H

class QLabel;

// Registers the dialogs' resources with Qt; needed once before a dialog is
// built, also in programs that link the plug-in core. Registering twice is
// harmless.
void RegisterDialogResources();
// Unregisters them again.
void UnregisterDialogResources();

// Lets the header strip `header` (a label showing the header picture) span
// the label's whole width at any width: the picture stays at the left as it
// is, and the rest of the label is filled, row by row, with the colour of the
// picture's right edge. A label without a picture is left as it is.
void SpanHeaderStrip(QLabel& header);

#endif  // UI_DIALOGRESOURCES_H
