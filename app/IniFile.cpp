/*
 * Looks up INI values by reading and scanning the whole file at each call, so nothing is cached
 * between reads; readInteger builds on readString.
 */
#include "app/IniFile.h"

#include "app/Errors.h"
#include "monitor/RelayNumbers.h"

#include <QFile>
#include <QStringList>

namespace orvanel {

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    bool inSection = false;
    // The first matching key wins, and a section that appears twice is searched in both places.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            // "[ PLC ]" loses its first and last characters and the blanks, leaving "PLC".
            inSection = trimmed.mid(1).chopped(1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
        } else if (inSection) {
            // Only the first equals sign splits, so "a=b=c" gives "b=c"; a line beginning with one
            // has no key and is passed over.
            const qsizetype equals = trimmed.indexOf(u'=');
            if (equals > 0 && trimmed.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
                return trimmed.mid(equals + 1).trimmed();
        }
    }
    return fallback;
}

std::int32_t IniFile::readInteger(const QString &section, const QString &key, std::int32_t fallback) const
{
    const QString text = readString(section, key, QString());
    // A key with nothing after the equals sign gives the fallback, not 0.
    return text.isEmpty() ? fallback : integerOr(text, 0);
}

void IniFile::writeString(const QString &, const QString &, const QString &)
{
    throw SettingsWriteError(QStringLiteral("%1 に書き込めません").arg(path_));
}

void IniFile::writeInteger(const QString &section, const QString &key, std::int32_t value)
{
    writeString(section, key, QString::number(value));
}

} // namespace orvanel
