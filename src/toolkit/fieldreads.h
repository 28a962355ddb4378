#pragma once

#include <QString>

class QWidget;

namespace kel {

// The field classes note each text a handler reads from them (TEdit::Text,
// TComboBox::Text and Item), so that runHandler can put the focus back on
// the field whose text failed to convert. Outside a handler nothing is kept.
void noteFieldRead(const QWidget *field, const QString &text);

} // namespace kel
