// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class Screen;

// The passphrase of the practice's encrypted safety copies, chosen from the settings.
namespace copypassphrase {

inline constexpr int kShortest = 10;

// Turns the encrypted copies on, or changes their passphrase (the one in use asked first): the
// new one typed twice, at least kShortest characters. Everything is told to the user; nothing
// changes unless the new key is stored whole.
void choose(Screen& from);

} // namespace copypassphrase
