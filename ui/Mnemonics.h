// Standard buttons whose mnemonics stay clear of a dialog's own controls.
#ifndef UI_MNEMONICS_H
#define UI_MNEMONICS_H

class QDialogButtonBox;
class QWidget;

// Some desktop themes give the standard buttons mnemonics ("&OK",
// "&Cancel"), which a form's own texts cannot foresee. Each standard button
// of `box` whose mnemonic is already taken by another control of `dialog`
// (a button, a check box, a label with a buddy, a group box, a tab) or by
// a standard button before it moves its mark to the first letter of its text
// that is still free, or loses it when none is. Buttons without a mnemonic,
// as most themes give them, stay as they are.
void KeepStandardButtonMnemonicsApart(QWidget& dialog, QDialogButtonBox& box);

#endif  // UI_MNEMONICS_H
