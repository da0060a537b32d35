// Installing an accessibility factory once, however many widgets ask for it.
#pragma once

#include <QAccessible>

// Installs factory on the first call; later calls do nothing.
template <QAccessible::InterfaceFactory factory>
void InstallAccessibleFactoryOnce()
{
    static const bool installed = (QAccessible::installFactory(factory), true);
    (void)installed;
}
