/*
 * Turns history entries into CSV bytes. Text gathers in one QString and is converted to UTF-8
 * once, at the end of a call. Header and entry lines both pass through appendLine and appendField,
 * so separators and escaping are decided in one place. The output of historyCsvLines has no header
 * of its own and can be joined to earlier output as it is.
 */
#include "history/HistoryCsv.h"

#include <algorithm>
#include <array>

namespace orvanel {

namespace {

// A spreadsheet reads a cell that begins with one of these as a formula, or drops the tab
// or CR that would hide one.
bool readAsFormula(QStringView field)
{
    static constexpr std::array<char16_t, 6> kFormulaStarts { u'=', u'+', u'-', u'@', u'\t', u'\r' };
    return !field.isEmpty()
        && std::find(kFormulaStarts.begin(), kFormulaStarts.end(), field.front()) != kFormulaStarts.end();
}

void appendField(QString &line, QStringView field)
{
    // Declared outside the if because field becomes a view of it and is read until the function
    // ends.
    QString asText;
    if (readAsFormula(field)) {
        // The apostrophe is added before the quoting test, so it lands inside the quotes: =A1,B1
        // becomes "'=A1,B1".
        asText = u'\'' + field.toString();
        field = asText;
    }
    const bool quoted
        = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
    if (!quoted) {
        line += field;
        return;
    }
    line += u'"';
    for (const QChar c : field) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

template <class Fields> void appendLine(QString &text, const Fields &fields)
{
    bool first = true;
    for (const auto &field : fields) {
        if (!first)
            text += u',';
        first = false;
        appendField(text, field);
    }
    text += u"\r\n";
}

} // namespace

QByteArray csvLine(const QStringList &fields)
{
    QString line;
    appendLine(line, fields);
    return line.toUtf8();
}

QByteArray historyCsvStart()
{
    return QByteArrayLiteral("\xEF\xBB\xBF")
        + csvLine({ QStringLiteral("時刻"), QStringLiteral("デバイス"), QStringLiteral("変化"),
            QStringLiteral("コメント") });
}

QByteArray historyCsvLines(std::span<const HistoryEntry> entries)
{
    QString lines;
    // Entries of one cycle share its time: format it once.
    qint64 formattedTime = 0;
    QString timeText;
    for (const HistoryEntry &entry : entries) {
        // The empty text marks that nothing is formatted yet; without that test a first entry at
        // time 0 would equal the initial formattedTime and get an empty cell.
        if (timeText.isEmpty() || entry.time != formattedTime) {
            formattedTime = entry.time;
            timeText = historyTimeText(entry.time);
        }
        // Named locals, since the array below holds only views and temporaries would be gone
        // before appendLine reads them.
        const QString relay = entryDeviceText(entry);
        const QString change = changeText(entry.change);
        const std::array<QStringView, 4> fields { timeText, relay, change, entry.comment };
        appendLine(lines, fields);
    }
    return lines.toUtf8();
}

} // namespace orvanel
