// The toolkit's own texts (file dialogs, standard buttons, context menus of edit fields)
// in the program's language: the toolkit's translation catalogues, as the system's
// package installs them, follow the language in force.
#pragma once

// Loads the toolkit's catalogue of language index nIndex (0 English: none) in place of the
// one loaded before. False when the catalogue is missing; the toolkit then speaks English.
bool UseToolkitLanguage(int nIndex);
