/*
 * Sums one patient's charged, paid and invoiced amounts over their ledger rows with a single
 * aggregate query.
 */
#include "store/PatientFigures.h"

#include "store/Database.h"

PatientFigures patientFigures(Database& db, qint64 patientId) {
    // COALESCE makes a patient without rows sum to 0, not NULL.
    Statement st(db,
                 QStringLiteral("SELECT COALESCE(SUM(Dovuto), 0), COALESCE(SUM(Pagato), 0), "
                                "COALESCE(SUM(Fatturato), 0) FROM Fatti WHERE CodicePaziente = ?"));
    st.bind({QString::number(patientId)});
    PatientFigures figures;
    if (st.step()) {
        figures.charged = Amount{st.int64(0)};
        figures.paid = Amount{st.int64(1)};
        figures.invoiced = Amount{st.int64(2)};
    }
    return figures;
}
