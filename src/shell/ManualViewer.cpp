// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/ManualViewer.h"

#include "app/App.h"

#include "ui/Twips.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

// The manual is loaded once, at construction, and fills the window with no margins. The size is
// set in twips before centring.
ManualViewer::ManualViewer(App& app)
    : Screen(app, kName, QStringLiteral("Manuale di Corvella"))
    , m_view(new QTextBrowser(centralWidget())) {
    m_view->setObjectName(QStringLiteral("txtManuale"));
    m_view->setAccessibleName(QStringLiteral("Manuale"));
    m_view->setReadOnly(true);
    // Links are not handed to an outside browser.
    m_view->setOpenExternalLinks(false);
    // The manual's pictures travel with it, beside it in the resources.
    m_view->setSearchPaths({QStringLiteral(":/docs")});
    m_view->setMarkdown(text());
    auto* layout = new QVBoxLayout(centralWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(twips::toPixels(10500), twips::toPixels(9000));
    twips::centreOnScreen(this);
}

// A missing or unreadable resource gives an empty string, so the window then shows nothing. The
// bytes are read as UTF-8.
QString ManualViewer::text() {
    QFile file(QStringLiteral(":/docs/manual.md"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
