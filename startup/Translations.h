// Qt's own texts (the colour chooser's buttons and labels) in the system's language.
#pragma once

class QCoreApplication;

namespace divavadi {

// Loads Qt's translation for the system locale, when one is installed; the game's own texts never change.
void installQtTranslations(QCoreApplication& app);

}  // namespace divavadi
