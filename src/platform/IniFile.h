#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace tarn {

// A plain INI file, keys and sections exactly as given, UTF-8 without signature, "key=value" lines.
// Writes are kept in memory and saved by updateFile() or when the object goes away.
class IniFile
{
public:
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& fileName() const { return m_path; }
    bool exists() const;
    // Why the file, which exists, could not be read (it then reads as empty); empty when it was read or is
    // missing.
    const QString& loadError() const { return m_loadError; }
    // How many sections the file held when it was read.
    int sectionCount() const { return m_sectionCount; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList keys(const QString& section) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);

    // The file holds secrets: readable and writable by its owner only, from the moment it is created.
    void setOwnerOnly(bool on) { m_ownerOnly = on; }
    // Saves pending writes, replacing the file whole (a temporary file renamed over it), so that a failure leaves
    // the old file as it was; false when the file cannot be written.
    bool updateFile();

private:
    QString m_path;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_dirty = false;
    bool m_ownerOnly = false;
    QString m_loadError;
    int m_sectionCount = 0;
};

} // namespace tarn
