/*
 * Installs the Japanese Qt translations on the application while the default locale is English,
 * then reads the texts of standard buttons and of Qt's own file dialog. The translators belong to
 * the shared application object, so the test takes them off again at its end.
 */
#include "ui/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// Qt's standard buttons and dialogs speak Japanese, whatever the locale.
TEST(QtTranslations, StandardButtonsAndFileDialogsReadJapanese)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(installJapaneseQtTranslations(*qApp));

    const QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    // Matching the start only leaves room for a shortcut after the word, such as "(&Y)".
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Yes)->text().startsWith(QStringLiteral("はい")))
        << buttons.button(QDialogButtonBox::Yes)->text().toStdString();
    EXPECT_TRUE(buttons.button(QDialogButtonBox::No)->text().startsWith(QStringLiteral("いいえ")));
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Cancel)->text().startsWith(QStringLiteral("キャンセル")));

    QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral("CSVファイル (*.csv)"));
    // A native dialog would have no Qt label to find below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QLabel *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text(), "Look in:");
    EXPECT_FALSE(dialog.windowTitle().contains(QStringLiteral("Save"))) << dialog.windowTitle().toStdString();

    // Left installed, they would turn the standard texts of later tests in this process Japanese.
    for (QTranslator *translator : qApp->findChildren<QTranslator *>())
        QCoreApplication::removeTranslator(translator);
}

} // namespace
} // namespace orvanel
