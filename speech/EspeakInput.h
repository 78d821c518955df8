#pragma once

#include <QString>

namespace orvanel {

class EspeakEngine;

// The text as espeak-ng's Japanese voice is to be handed it. The voice's rules say リャ, リュ
// and リョ as "rya-a", "rya-u" and "rya-o" (カンリョー känɽʲäo̞o̞, 電流 and 材料 alike): a
// word with one of them goes as the phonemes that the rules give it, the stray a taken
// out ([[kanr`_j'o:]] känɽʲˈo̞o̞), so that the rest of the word keeps the voice's own
// sounds and stress. Brackets in the text become blanks: phonemes reach the voice only
// through this mend.
QString espeakInput(const QString &text, EspeakEngine &engine);

// espeak-ng's phoneme names of a word without the a that its rules put after the palatal r
// (r`_j'ao: r`_j'o:, r`_j'aa r`_j'a).
QString withoutStrayA(const QString &names);

} // namespace orvanel
