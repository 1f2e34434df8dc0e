#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <SimpleIni.h>

namespace tarn {

struct IniFile::Impl
{
    CSimpleIniA ini{true, false, false};
};

IniFile::IniFile(QString path) : m_path(std::move(path)), m_impl(std::make_unique<Impl>())
{
    m_impl->ini.SetSpaces(false);
    // A missing or unreadable file reads as empty: every read then returns its default. Why an existing file
    // could not be read is kept for the callers that must not go on with defaults (config.ini).
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = file.errorString();
        return;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_loadError = file.errorString();
        return;
    }
    // The parser stops at a zero byte (left by a crash or a stray editor): read the lines around it instead.
    data.replace(char(0), QByteArrayView());
    if (m_impl->ini.LoadData(data.constData(), size_t(data.size())) < 0) {
        m_impl->ini.Reset();
        m_loadError = QStringLiteral("INI 형식으로 읽을 수 없습니다");
        return;
    }
    CSimpleIniA::TNamesDepend sections;
    m_impl->ini.GetAllSections(sections);
    m_sectionCount = int(sections.size());
}

IniFile::~IniFile()
{
    if (m_dirty)
        updateFile();
}

bool IniFile::exists() const { return QFileInfo::exists(m_path); }

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const char* v = m_impl->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    return v ? QString::fromUtf8(v) : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || text.startsWith(QLatin1Char('$')))
        value = text.mid(text.startsWith(QLatin1Char('$')) ? 1 : 2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return m_impl->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr) != nullptr;
}

QStringList IniFile::keys(const QString& section) const
{
    CSimpleIniA::TNamesDepend names;
    m_impl->ini.GetAllKeys(section.toUtf8().constData(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& n : names)
        out << QString::fromUtf8(n.pItem);
    return out;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    m_impl->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData());
    m_dirty = true;
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

bool IniFile::updateFile()
{
    std::string data;
    if (m_impl->ini.Save(data, false) < 0)
        return false;
    // Whole or not at all: the text goes to a temporary file beside the old one, which replaces it only once
    // everything is written and flushed. A full disk or a crash leaves the old file as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (m_ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(data.data(), qint64(data.size())) != qint64(data.size())) {
        file.cancelWriting();
        return false;
    }
    const bool ok = file.commit();
    m_dirty = !ok;
    return ok;
}

} // namespace tarn
