#pragma once

class QCoreApplication;

namespace orvanel {

// Qt's own Japanese texts for its standard buttons and dialogs (はい, いいえ, キャンセル,
// the file dialogs), whatever the user's locale: the window speaks Japanese throughout.
// The translations belong to the application from then on. False when Qt's Japanese
// catalogue is not installed, and Qt then speaks English.
bool installJapaneseQtTranslations(QCoreApplication &application);

} // namespace orvanel
