/*
 * Loads Qt's Japanese texts from Qt's own translations folder and installs them, trying the
 * smaller catalogue only when the gathered one does not load.
 */
#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace orvanel {

bool installJapaneseQtTranslations(QCoreApplication &application)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // installTranslator takes no ownership, so the application as parent is what frees the
    // translator.
    auto *translator = new QTranslator(&application);
    // "qt_ja" gathers the catalogues of Qt's modules, qtbase_ja among them.
    if (!translator->load(QStringLiteral("qt_ja"), folder)
        && !translator->load(QStringLiteral("qtbase_ja"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace orvanel
