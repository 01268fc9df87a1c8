// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a screen reader hears beyond the toolkit's own: a label showing a value (a total, the
// patient's name, the card's status) carries its caption as accessible name, and is heard as that
// caption with the value it shows now as its description and value; a drop-down is named by its
// caption (its accessible name or its label's), never by the item it shows, which is its value.
namespace accessibility {

// Installs the interfaces above for every label with an accessible name and every drop-down of
// the application. GuardedApplication does it at start.
void install();

} // namespace accessibility
