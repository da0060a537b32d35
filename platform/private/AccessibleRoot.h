// What assistive technology finds at the top of the program's tree: the application, whose
// children are its windows, an open menu among them.
#pragma once

// Installs the application's accessible interface; it must come before the toolkit makes its
// own, so before the application object exists. Once is enough, more does nothing.
void InstallAccessibleRoot();
