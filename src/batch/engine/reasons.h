#pragma once

#include <QString>

namespace kel::batch {

// Why a file could not be written, in the batch's Czech: the system gives
// its reason in glibc's, Qt's or Windows' words, and on Windows in the
// language of the installation (Wine leaves some untranslated), while a
// planner should read one wording for one cause wherever the program runs:
// "soubor je otevřen v jiném programu", "složka neexistuje", "nedostatek
// místa na disku", "přístup odepřen"… A reason not known here is kept in the
// system's words, without its final period.
QString czechReason(const QString &systemReason);

// The whole message for a file that could not be written, with the path as
// the system writes it:
//   Soubor „C:\Users\…\kraj.csv“ nelze zapsat: soubor je otevřen v jiném programu.
// failureText is the files layer's Failure text ("Cannot create file
// "PATH". REASON" or "Stream write error"), or the system's reason alone.
QString czechFileFailure(const QString &path, const QString &failureText);

} // namespace kel::batch
