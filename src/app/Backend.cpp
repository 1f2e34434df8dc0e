#include "app/Backend.h"

#include "data/DataModule.h"
#include "data/EmbeddedServer.h"
#include "platform/Paths.h"

namespace tarn {

QString Backend::embeddedDir() { return paths::dataDir() + QStringLiteral("/mariadb"); }

Backend::Backend(const Config& config, QObject* parent)
{
    DatabaseSettings settings = config.databaseSettings();
    if (config.dbMode == Config::DbMode::Embedded) {
        m_server = std::make_unique<EmbeddedServer>(embeddedDir());
        try {
            m_server->startAsync();
        } catch (const std::exception&) {
            // reported by the first statement, which tries again
        }
        settings.socket = m_server->socketPath();
        settings.user = QStringLiteral("root");
        settings.password.clear();
        settings.tlsCa.clear(); // a private socket of this user's own
    }
    m_dm = new DataModule(settings, parent);
    if (m_server) {
        m_dm->setBeforeConnect([this](DatabaseSettings& s) { prepareEmbedded(s); });
        // The private server's own read-only account, granted anew at each connection over the tables there
        // are by then.
        m_dm->setReadOnlyAccess(settings, [this](DatabaseSettings& s) {
            prepareEmbedded(s);
            s.user = QString::fromLatin1(EmbeddedServer::ReadOnlyUser);
            s.password = m_server->ensureReadOnlyAccount(s.schema);
        });
    } else if (!config.dbReadOnlyUser.isEmpty()) {
        m_dm->setReadOnlyAccess(config.readOnlySettings());
    }
}

void Backend::prepareEmbedded(DatabaseSettings& s)
{
    m_server->ensureReady();
    if (!m_schemaChecked) {
        m_server->ensureSchema(s.schema);
        m_schemaChecked = true;
    }
    s.socket = m_server->socketPath();
}

Backend::~Backend()
{
    // The data module goes first, while its server still runs: its last flush writes the change-log keys of the
    // run's last saves, which wait for the program to handle events and would otherwise go with the process.
    delete m_dm;
    m_dm = nullptr;
    shutdown();
}

void Backend::shutdown()
{
    if (m_dm)
        m_dm->closeConnection();
    if (m_server)
        m_server->stop();
}

} // namespace tarn
