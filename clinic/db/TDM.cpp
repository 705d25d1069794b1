/*
 * Keeps the clinic data module. Each construction registers itself as the global instance. The
 * connection opens lazily on the first ADOmain call. Closing empties the three scratch sets before
 * it drops the connection.
 */
#include "clinic/db/TDM.h"

#include "clinic/db/ClinicSchema.h"

#include <stdexcept>

namespace {
// Points at the most recently constructed TDM; instance() throws while it is null.
TDM* g_instance = nullptr;
}

TDM::TDM(const QString& databaseFile, QObject* parent)
    : QObject(parent)
    , adotmp(new DataSet(this))
    , adotmp2(new DataSet(this))
    , ADOtmp3(new DataSet(this))
{
    setObjectName(QStringLiteral("DM"));
    adotmp->setObjectName(QStringLiteral("adotmp"));
    adotmp2->setObjectName(QStringLiteral("adotmp2"));
    ADOtmp3->setObjectName(QStringLiteral("ADOtmp3"));
    m_resolved.location = databaseFile;
    g_instance = this;
}

TDM::TDM(const clinic::ResolvedLocation& resolved, QObject* parent)
    : TDM(resolved.location, parent)
{
    // Replaces the location set by the delegated constructor with the whole resolved record.
    m_resolved = resolved;
}

TDM::~TDM()
{
    // The scratch sets go before the connection they read from.
    adotmp->close();
    adotmp2->close();
    ADOtmp3->close();
    // A later instance may have replaced this one, so the pointer is cleared only while it is
    // still this one.
    if (g_instance == this)
        g_instance = nullptr;
}

TDM& TDM::instance()
{
    if (!g_instance)
        throw std::logic_error("the clinic data module has not been created");
    return *g_instance;
}

bool TDM::exists()
{
    return g_instance != nullptr;
}

Database& TDM::ADOmain()
{
    // When openClinicDatabase throws, m_connection stays empty, so the next call tries to open
    // again.
    if (!m_connection)
        m_connection.emplace(openClinicDatabase(m_resolved.location));
    return *m_connection;
}

void TDM::closeConnection()
{
    adotmp->close();
    adotmp2->close();
    ADOtmp3->close();
    // Destroys the Database; the next ADOmain opens it anew.
    m_connection.reset();
}
