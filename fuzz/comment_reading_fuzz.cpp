// The reading stage fed any comment (bytes taken as UTF-8, as a comment file's text may
// hold anything).
//
// Checked for every input: what reaches the voice is kana, the pauses 、 and 。 and single
// blanks between words, with no blank at either end and a long-vowel mark only after a
// kana with a vowel (not ン, ッ or another mark): no kanji, Latin letter, digit or symbol
// that the voice would name or read in another language.
#include "FuzzSupport.h"
#include "speech/KanaReading.h"

using namespace orvanel;

namespace {

bool isSpeakableKana(char32_t character)
{
    return (character >= U'ぁ' && character <= U'ゖ') || (character >= U'ァ' && character <= U'ヺ');
}

void checkSpeakable(const QString &spoken)
{
    FUZZ_CHECK(!spoken.startsWith(u' ') && !spoken.endsWith(u' ') && !spoken.contains(u"  "));
    char32_t previous = 0;
    for (const char32_t character : spoken.toUcs4()) {
        const bool pause = character == U'、' || character == U'。' || character == U' ';
        const bool afterVowel
            = isSpeakableKana(previous) && QStringView(u"ンんッっ").indexOf(QChar(previous)) < 0;
        const bool longVowel = character == U'ー' && afterVowel;
        FUZZ_CHECK(isSpeakableKana(character) || pause || longVowel);
        previous = character;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const KanaReading reading;
    checkSpeakable(reading.toKana(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))));
    return 0;
}
