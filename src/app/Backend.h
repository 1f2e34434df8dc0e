#pragma once

#include "app/Config.h"

#include <memory>

namespace tarn {

class DataModule;
class EmbeddedServer;

// The data module of a run together with the private database server it may need. In embedded mode the server
// is started in the background at once and waited for by the first statement.
class Backend
{
public:
    explicit Backend(const Config& config, QObject* parent = nullptr);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // The data module of the run; destroyed with the Backend (at the end of the run).
    DataModule* dataModule() const { return m_dm; }
    // Stops the private server when this run started it.
    void shutdown();

    // Where the embedded database lives.
    static QString embeddedDir();

private:
    // Makes sure the private server runs and holds the schema; points the connection at its socket.
    void prepareEmbedded(DatabaseSettings& s);

    std::unique_ptr<EmbeddedServer> m_server;
    DataModule* m_dm;
    bool m_schemaChecked = false;
};

} // namespace tarn
