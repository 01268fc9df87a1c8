// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "QuietDialogs.h"
#include "app/App.h"
#include "shell/DatabaseLocation.h"

// The program as a benchmark drives it: started on a program folder with every dialog answered
// at once and the database-location window confirmed; closed at the end (every loaded screen
// runs its closing steps).
class BenchProgram {
public:
    BenchProgram(const ProgramFolder& folder, Clock& clock)
        : m_app(folder, clock, m_dialogs) {
        m_app.start();
        m_app.screen<DatabaseLocation>().confirm();
    }
    ~BenchProgram() { m_app.closeAll(); }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    App& app() { return m_app; }

private:
    QuietDialogs m_dialogs;
    App m_app;
};
