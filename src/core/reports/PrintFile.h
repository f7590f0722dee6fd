#pragma once

#include <QDateTime>
#include <QString>

namespace tiravo {

// text made fit to be a file's name on any file system a print may go to
// (a shared folder on another system too): the characters some refuse
// (/ \ : * ? " < > | and control characters) become "_", and trailing dots
// and spaces go. "Cashier Shift: CASHIER1" gives "Cashier Shift_ CASHIER1".
QString SafeFileName(const QString& text);

// Reserves a new PDF file in folder (made when missing) for a print of the
// template name: name-yyyyMMdd-HHmmss-HOST-PID.pdf, with -2, -3 ... before
// the extension when that name is taken. The file is created empty and only
// when it did not exist, so that counters printing the same template in the
// same second to a shared folder never write into one file. Empty, with the
// reason in *error, when no file can be created there.
QString ReservePrintFile(const QString& folder, const QString& name, const QDateTime& at,
                         QString* error);

// Whether a PDF file was written whole: not empty, and ending with the
// file's end marker. A full disk leaves a file cut short, or empty.
bool PrintFileComplete(const QString& path);

} // namespace tiravo
