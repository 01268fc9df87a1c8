// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class QTableWidget;

// "Categorie del tariffario", from the practice settings: the treatment category of each price
// list line (a line may have none), which the treatment entry checks for a signed consent.
class PriceListCategories : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormCategorieTariffario");
    explicit PriceListCategories(App& app);

    void activated() override;
    // Reads the price list's lines and their categories again.
    void refresh();
    // "&Salva": stores the whole mapping at once.
    bool save();
    QTableWidget* grid() const { return m_grid; }

protected:
    void closeBoxClicked() override;

private:
    QTableWidget* m_grid;
};
