// What assistive technology reads of a label: static text, named by the text it shows, which
// it also reads through the text interface.
#pragma once

// Installs the accessibility factory of the caption views; once is enough, more does nothing.
void InstallAccessibleCaption();
