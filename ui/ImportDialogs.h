#pragma once

#include "ui/ListImporter.h"

class QWidget;

namespace orvanel {

// The import's questions as dialogs over the window: the mapping (sheet, heading row and a
// column for each field, with a preview of the rows as they will be read) and the
// difference of a revised list. Every text from the file is shown as plain text.
class ImportDialogs : public ListImportDialogs {
public:
    explicit ImportDialogs(QWidget *parent)
        : parent_(parent)
    {
    }

    std::optional<ListMapping> chooseMapping(
        const QString &fileName, const ListWorkbook &book, const ListMapping &proposed) override;
    bool confirmRevision(const QString &fileName, std::span<const ListChange> changes,
        std::span<const RelayNumber> rechecked) override;

private:
    QWidget *parent_;
};

} // namespace orvanel
