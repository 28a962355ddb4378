#pragma once

#include "toolkit/controls.h"

namespace kel {

// The container lists end with an item that stands for an own value typed
// into the field beside the list: the chosen text is that field's then, else
// the chosen item's (empty when the list's text was typed over).
inline QString chosenText(const TComboBox *list, int ownIndex, const TEdit *own)
{
    return list->ItemIndex() == ownIndex ? own->Text() : list->Item(list->ItemIndex());
}

} // namespace kel
