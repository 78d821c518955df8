#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <utility>
#include <vector>
#include <zip.h>

namespace orvanel::test {

// A zip archive of the given parts, written in memory by libzip: workbooks whose XML a test
// writes itself, and a zip bomb.
inline QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>> &parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        throw std::runtime_error("zip_open_from_source");
    for (const auto &[name, bytes] : parts) {
        zip_source_t *part = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), part, ZIP_FL_ENC_UTF_8);
        // The fastest deflate: a test's zip bomb of 65 MiB takes a fraction of a second.
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0)
            throw std::runtime_error("zip_file_add");
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("zip_close");
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    QByteArray zipped(qsizetype(stat.size), '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, zipped.data(), zip_uint64_t(zipped.size()));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return zipped;
}

// An xlsx of one sheet named "一覧" with the worksheet's sheetData (and what follows it) and
// the shared strings' items as given.
inline QByteArray xlsxOf(const QByteArray &sheetData, const QByteArray &sharedItems = {})
{
    const QByteArray main = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const QByteArray relations
        = R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    const QByteArray type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    return zipOf({
        { "_rels/.rels",
            R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type=")"
                + type + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)" },
        { "xl/workbook.xml",
            "<?xml version=\"1.0\"?><workbook " + main + " " + relations
                + R"(><sheets><sheet name="一覧" sheetId="1" r:id="rId7"/></sheets></workbook>)" },
        { "xl/_rels/workbook.xml.rels",
            R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId7" Type=")"
                + type + R"(worksheet" Target="/xl/worksheets/one.xml"/>)"
                + R"(<Relationship Id="rId8" Type=")" + type
                + R"(sharedStrings" Target="strings.xml"/></Relationships>)" },
        { "xl/strings.xml", "<?xml version=\"1.0\"?><sst " + main + ">" + sharedItems + "</sst>" },
        { "xl/worksheets/one.xml",
            "<?xml version=\"1.0\"?><worksheet " + main + ">" + sheetData + "</worksheet>" },
    });
}

} // namespace orvanel::test
