// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Dialogs;
class QLineEdit;

// A box that holds a tax code or VAT number: what is typed becomes upper case, and when the box
// loses the focus holding a code that fails its check the user is told what is wrong, once for
// that text. The code is kept as typed all the same: old cards hold what they hold.
namespace taxcodebox {

void watch(QLineEdit* edit, Dialogs& dialogs);

} // namespace taxcodebox
